#pragma once
// TResultsTable: the points matrix and the cell texts of the results grid, and RESULTS.CSV.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zolva/Roster.h"

namespace zolva {

constexpr const char* ResultsFileName = "RESULTS.CSV";
// The grid's layout before any table is built.
constexpr int InitialGridSize = 32;

struct TResultsTableEvents {
  // Row and column counts and every cell may have changed.
  std::function<void()> LayoutChanged;
  std::function<void(int col, int row, const std::string& text)> CellChanged;
};

class TResultsTable {
 public:
  TResultsTable();

  // Row 0 is the header row, row i contestant i; column 0 the header column,
  // column j contestant j, column ColCount() - 1 the totals.
  int RowCount() const { return rows_; }
  int ColCount() const { return cols_; }
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);

  // Zeroes Points, lays the grid out for the roster, then UpdateTotals.
  void BuildTable(TRoster& roster);
  // Totals[i] := sum of row i of Points, written into the totals column.
  void UpdateTotals(TRoster& roster);
  // Writes the grid to folder + fileName; throws TInOutError on the first failed step.
  void SaveResults(const std::string& fileName, const std::string& folder) const;
  // The bytes SaveResults writes.
  std::string ResultsText() const;

  // Points[i][j]: what contestant i won against contestant j; ids 1..30, index 0 unused.
  std::array<std::array<std::int32_t, MaxContestants + 1>, MaxContestants + 1> Points{};
  TResultsTableEvents Events;

 private:
  void Resize(int rows, int cols);
  int rows_ = 0;
  int cols_ = 0;
  bool quiet_ = false;
  std::vector<std::string> cells_;  // row by row
};

}  // namespace zolva
