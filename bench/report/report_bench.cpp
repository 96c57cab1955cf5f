// The tournament report of a full tournament of 30 (870 games): how large the page is
// (target under 2 MB), how long writing it takes, and how long a headless Chromium takes
// to open it, from navigation to the page's load event with its script run (target under
// a second). The games are random legal ones from a fixed seed, played to their end; the
// author lines are long, so the page is as large as a real one gets.
//
// usage: report_bench BROWSER_SCRIPT [LOADS]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zolva/Board.h"
#include "zolva/GameRecord.h"
#include "zolva/Match.h"
#include "zolva/Report.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Contestants = 30;

struct Game {
  std::string Columns;
  zolva::TOutcome Result;
};

// Random legal drops from the empty board until the game ends.
Game RandomGame(std::mt19937& random) {
  zolva::TBoard board;
  Game game{"", zolva::OutcomeNone};
  std::uint8_t side = 1;
  while (game.Result == zolva::OutcomeNone) {
    int col;
    do col = static_cast<int>(random() % zolva::BoardCols);
    while (!zolva::ColumnHasRoom(board, col));
    board.At(zolva::DropRow(board, col), col) = side;
    game.Columns += static_cast<char>('0' + col);
    game.Result = zolva::EvaluateBoard(board).Outcome;
    side = zolva::Opponent(side);
  }
  return game;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The four files of a finished run, as the referee writes them.
void WriteRun(const std::filesystem::path& folder) {
  std::mt19937 random(20270102);
  std::vector<std::string> authors, files;
  for (int id = 1; id <= Contestants; ++id) {
    char author[64], file[64];
    std::snprintf(author, sizeof author, "Contestant %02d of the Spring Cup, Team %c", id,
                  'A' + id % 26);
    std::snprintf(file, sizeof file, "contestant-%02d-spring.exe", id);
    // One author line tries to break out of the page, as a contestant's may.
    authors.push_back(id == Contestants ? "</script><img src=x onerror=alert(1)>" : author);
    files.push_back(file);
  }
  std::vector<std::vector<int>> points(Contestants + 1, std::vector<int>(Contestants + 1, 0));
  std::string games = "\r\n", moves = "\r\n";
  int number = 0;
  for (int i = 1; i <= Contestants; ++i)
    for (int j = 1; j <= Contestants; ++j) {
      if (i == j) continue;
      const Game game = RandomGame(random);
      games += authors[i - 1] + " VS " + authors[j - 1] + " - " + zolva::OutcomeText(game.Result) +
               "\r\n";
      moves += zolva::MovesLogLine(++number, files[i - 1], files[j - 1], game.Columns) + "\r\n";
      if (game.Result == zolva::OutcomeDraw) {
        ++points[i][j];
        ++points[j][i];
      } else {
        points[game.Result == 1 ? i : j][game.Result == 1 ? j : i] += 3;
      }
    }
  std::string results = ",", competitors;
  for (int j = 1; j <= Contestants; ++j) results += std::to_string(j) + ",";
  results += "Total\r\n";
  for (int i = 1; i <= Contestants; ++i) {
    int total = 0;
    results += std::to_string(i) + ". " + authors[i - 1];
    for (int j = 1; j <= Contestants; ++j) {
      results += "," + (i == j ? std::string("X") : std::to_string(points[i][j]));
      total += points[i][j];
    }
    results += "," + std::to_string(total) + "\r\n";
    competitors += std::to_string(i) + "," + authors[i - 1] + "," + files[i - 1] + "," +
                   std::to_string(total) + "\r\n";
  }
  Write(folder / "COMPETITORS.CSV", competitors);
  Write(folder / "GAMES.LOG", games);
  Write(folder / "MOVES.LOG", moves);
  Write(folder / "RESULTS.CSV", results);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: report_bench BROWSER_SCRIPT [LOADS]\n");
    return 2;
  }
  const int loads = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zolva-report-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  WriteRun(folder);
  const std::string file = (folder / zolva::ReportFileName).string();

  std::vector<double> writes;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    zolva::WriteReport(folder.string() + "/", file);
    writes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(writes.begin(), writes.end());
  const auto size = std::filesystem::file_size(file);
  std::printf("870 games, 30 contestants: report %ju bytes (%.2f MB; target under 2 MB)\n",
              static_cast<std::uintmax_t>(size), size / 1048576.0);
  std::printf("writing it: median %.1f ms of 5\n", writes[writes.size() / 2]);
  std::fflush(stdout);

  // The browser script replays game 870 too, so the page is checked as well as timed.
  const std::string command = "python3 '" + std::string(argv[1]) + "' '" + file + "' '" +
                              folder.string() + "' 870 --timing " + std::to_string(loads);
  const int status = std::system(command.c_str());
  std::filesystem::remove_all(folder);
  std::printf(
      "(the load times above: navigation to the load event, script run; target under "
      "1000 ms)\n");
  return status == 0 ? 0 : 1;
}
