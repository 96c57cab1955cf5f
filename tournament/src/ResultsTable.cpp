/*
 * Keeps a tournament's points as a grid of texts and writes that grid out as comma-separated
 * lines. BuildTable sizes the grid to the roster, fills the headings and lets UpdateTotals add up
 * the points; later calls of UpdateTotals refresh only the totals. Changed cells go through
 * SetCell, which tells the listener unless a rebuild has silenced it.
 */
#include "zolva/ResultsTable.h"

#include <stdexcept>

#include "zolva/TextFile.h"

namespace zolva {

TResultsTable::TResultsTable() { Resize(InitialGridSize, InitialGridSize); }

void TResultsTable::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  // Assigning afresh drops the old texts: cells are stored row by row, so their places shift when
  // the width changes.
  cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), std::string());
}

const std::string& TResultsTable::Cell(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_)
    throw std::out_of_range("no such grid cell");
  return cells_[static_cast<std::size_t>(row) * cols_ + col];
}

void TResultsTable::SetCell(int col, int row, std::string text) {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_)
    throw std::out_of_range("no such grid cell");
  std::string& cell = cells_[static_cast<std::size_t>(row) * cols_ + col];
  cell = std::move(text);
  if (Events.CellChanged && !quiet_) Events.CellChanged(col, row, cell);
}

// Starts a new table, so earlier points are lost. Row 0 and column 0 hold headings and the last
// column the totals: three contestants give 4 rows and 5 columns, with "Total" in column 4.
void TResultsTable::BuildTable(TRoster& roster) {
  for (auto& row : Points) row.fill(0);
  const int n = roster.Count();
  // The grid is laid out whole first and announced once, not cell by cell.
  quiet_ = true;
  try {
    Resize(n + 1, n + 2);
    SetCell(n + 1, 0, "Total");
    for (int i = 1; i <= n; ++i) {
      SetCell(i, 0, std::to_string(i));
      SetCell(i, i, "X");
      SetCell(0, i, std::to_string(i) + ". " + roster.Author(i));
    }
    roster.Totals.fill(0);
    UpdateTotals(roster);
  } catch (...) {
    // Without this, a failed rebuild would leave later cell changes unannounced.
    quiet_ = false;
    throw;
  }
  quiet_ = false;
  if (Events.LayoutChanged) Events.LayoutChanged();
}

void TResultsTable::UpdateTotals(TRoster& roster) {
  const int n = roster.Count();
  for (int i = 1; i <= n; ++i) {
    std::int32_t total = 0;
    for (int j = 1; j <= n; ++j) total += Points[i][j];
    roster.Totals[i] = total;
    // A grid with fewer rows than the roster has no cell for the later contestants, and SetCell
    // would throw there; their totals are still stored in the roster.
    if (i < rows_) SetCell(cols_ - 1, i, std::to_string(total));
  }
}

std::string TResultsTable::ResultsText() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < cols_; ++col) {
      text += Cell(col, row);
      text += col + 1 < cols_ ? "," : "\r\n";
    }
  }
  return text;
}

void TResultsTable::SaveResults(const std::string& fileName, const std::string& folder) const {
  RaiseIfFailed(FolderReachable(folder), folder);
  RaiseIfFailed(ReplaceWhole(folder + fileName, ResultsText()), fileName);
}

}  // namespace zolva
