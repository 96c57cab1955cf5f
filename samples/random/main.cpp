// random.exe: a uniformly random legal move.

#include <random>

#include "zolva/samples/Contestant.h"

int main() {
  return zolva::samples::RunContestant(
      "Random sample", [](const zolva::TBoard& board, std::uint8_t) {
        const auto columns = zolva::samples::LegalColumns(board);
        std::random_device seed;
        std::mt19937 generator(seed());
        // ParseQuestion refuses a board without a legal column, so the list has at least one entry
        // here and size() - 1 cannot wrap around.
        std::uniform_int_distribution<std::size_t> pick(0, columns.size() - 1);
        return columns[pick(generator)];
      });
}
