#pragma once
// A grid of plain-text cells addressed column first, whose row 0 and column 0 are
// fixed: they stay in place while the other cells scroll. Qt's headers carry them.

#include <QTableWidget>

namespace zolva {

class TStringGrid : public QTableWidget {
  Q_OBJECT

 public:
  TStringGrid(int cols, int rows, QWidget* parent = nullptr);

  // Counts include the fixed row and column.
  int RowCount() const { return rowCount() + 1; }
  int ColCount() const { return columnCount() + 1; }
  void SetSize(int cols, int rows);

  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);

  int RowHeight(int row) const;
  int ColWidth(int col) const;
  void SetRowHeight(int row, int height);
  void SetColWidth(int col, int width);

  static constexpr int DefaultRowHeight = 15;
  static constexpr int DefaultColWidth = 64;

 private:
  class THeader;
  THeader* top_;
  THeader* left_;
};

}  // namespace zolva
