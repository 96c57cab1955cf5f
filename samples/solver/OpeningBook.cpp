#include "zolva/samples/OpeningBook.h"

#include <algorithm>
#include <iterator>

namespace zolva::samples {
namespace {

constexpr TBookEntry Entries[] = {
#include "OpeningBook.inc"
};

}  // namespace

const TBookEntry* BookBegin() { return std::begin(Entries); }
const TBookEntry* BookEnd() { return std::end(Entries); }

std::optional<TBookEntry> FindInBook(const TBitPosition& position) {
  const std::uint64_t key = position.Key();
  const auto found =
      std::lower_bound(BookBegin(), BookEnd(), key,
                       [](const TBookEntry& entry, std::uint64_t k) { return entry.Key < k; });
  if (found == BookEnd() || found->Key != key) return std::nullopt;
  return *found;
}

}  // namespace zolva::samples
