/*
 * Looks positions up by binary search, which relies on the included entries being in ascending Key
 * order.
 */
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
  const std::uint64_t key = BookKey(position);
  const auto found =
      std::lower_bound(BookBegin(), BookEnd(), key,
                       [](const TBookEntry& entry, std::uint64_t k) { return entry.Key < k; });
  if (found == BookEnd() || found->Key != key) return std::nullopt;
  TBookEntry entry = *found;
  // A key other than the position's own means the entry describes the left-right mirror image, so
  // its column is flipped back: 1 becomes 4.
  if (key != position.Key()) entry.Column = static_cast<std::int8_t>(BoardCols - 1 - entry.Column);
  return entry;
}

}  // namespace zolva::samples
