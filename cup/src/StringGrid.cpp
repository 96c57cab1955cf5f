/*
 * Maps a grid whose row 0 and column 0 are fixed onto a table widget, using the table's headers as
 * those fixed cells. Every access therefore shifts by one: in a grid of 3 columns and 4 rows the
 * table has 2 and 3, and Cell(2, 1) is the table's item(0, 1). The size of the fixed row and
 * column lives in the two headers as their thickness.
 */
#include "zolva/StringGrid.h"

#include <QHeaderView>

namespace zolva {

// A header whose thickness is set rather than derived from its texts, so the fixed
// row and column keep the sizes they were given.
class TStringGrid::THeader final : public QHeaderView {
 public:
  THeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideNone);
    setDefaultSectionSize(orientation == Qt::Horizontal ? DefaultColWidth : DefaultRowHeight);
    // Cells draw their text 2 pixels in, clipped at the right edge.
    // Beyond the last row and column the grid shows its own background, not the headers'.
    setStyleSheet(QStringLiteral(
        "QHeaderView { background: palette(base); }"
        "QHeaderView::section { padding: 0px 0px 0px 2px; border: 0px;"
        " border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid);"
        " background: palette(button); }"));
  }

  int Thickness() const { return thickness_; }
  void SetThickness(int pixels) {
    thickness_ = pixels;
    // Tells the layout that the size hint has changed.
    updateGeometry();
  }

  // Only the dimension across the header is replaced; the length along it stays as Qt computes it.
  QSize sizeHint() const override {
    QSize size = QHeaderView::sizeHint();
    if (orientation() == Qt::Horizontal)
      size.setHeight(thickness_);
    else
      size.setWidth(thickness_);
    return size;
  }

 private:
  // A horizontal header's thickness is the height of row 0, a vertical one's the width of column
  // 0, so the defaults are swapped compared with the section sizes.
  int thickness_ = orientation() == Qt::Horizontal ? DefaultRowHeight : DefaultColWidth;
};

TStringGrid::TStringGrid(int cols, int rows, QWidget* parent)
    : QTableWidget(parent),
      top_(new THeader(Qt::Horizontal, this)),
      left_(new THeader(Qt::Vertical, this)) {
  setHorizontalHeader(top_);
  setVerticalHeader(left_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setCornerButtonEnabled(false);
  SetSize(cols, rows);
}

// The fixed row and column always count, so sizes below 1 act as 1. Cells that remain keep their
// text, and those cut off lose it. Giving every header section an item is also what lets SetCell
// write to the headers without a null check.
void TStringGrid::SetSize(int cols, int rows) {
  setColumnCount(qMax(cols - 1, 0));
  setRowCount(qMax(rows - 1, 0));
  // A header section without an item shows its number; the fixed cells start empty.
  for (int col = 0; col < columnCount(); ++col)
    if (!horizontalHeaderItem(col)) setHorizontalHeaderItem(col, new QTableWidgetItem());
  for (int row = 0; row < rowCount(); ++row)
    if (!verticalHeaderItem(row)) setVerticalHeaderItem(row, new QTableWidgetItem());
}

// The corner belongs to neither header and reads as empty, as do cells out of range and cells
// never set.
QString TStringGrid::Cell(int col, int row) const {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
  const QTableWidgetItem* cell = nullptr;
  if (row == 0 && col == 0)
    return {};
  else if (row == 0)
    cell = horizontalHeaderItem(col - 1);
  else if (col == 0)
    cell = verticalHeaderItem(row - 1);
  else
    cell = item(row - 1, col - 1);
  return cell ? cell->text() : QString();
}

// Writes to the corner or outside the grid are ignored. Body items are created on the first write.
void TStringGrid::SetCell(int col, int row, const QString& text) {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount() || (row == 0 && col == 0))
    return;
  if (row == 0)
    horizontalHeaderItem(col - 1)->setText(text);
  else if (col == 0)
    verticalHeaderItem(row - 1)->setText(text);
  else if (QTableWidgetItem* cell = item(row - 1, col - 1))
    cell->setText(text);
  else
    setItem(row - 1, col - 1, new QTableWidgetItem(text));
}

int TStringGrid::RowHeight(int row) const {
  return row == 0 ? top_->Thickness() : rowHeight(row - 1);
}

int TStringGrid::ColWidth(int col) const {
  return col == 0 ? left_->Thickness() : columnWidth(col - 1);
}

void TStringGrid::SetRowHeight(int row, int height) {
  if (row == 0) {
    top_->SetThickness(height);
    // The table places its headers by their size hints, so it has to lay them out again before the
    // new thickness shows.
    updateGeometries();
  } else {
    setRowHeight(row - 1, height);
  }
}

// Column 0 is the left header, so its width is that header's thickness; any other column is
// resized in the table itself.
void TStringGrid::SetColWidth(int col, int width) {
  if (col == 0) {
    left_->SetThickness(width);
    updateGeometries();
  } else {
    setColumnWidth(col - 1, width);
  }
}

}  // namespace zolva
