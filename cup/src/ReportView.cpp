/*
 * Sets up a read-only table widget as a list and adds an underline that follows the mouse. Qt's
 * entered signal and the leave event both lead to Hover, which records the hot row and asks for a
 * repaint; the delegate reads that row back while it paints each cell.
 */
#include "zolva/ReportView.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace zolva {
namespace {

class THotTrackDelegate final : public QStyledItemDelegate {
 public:
  explicit THotTrackDelegate(TReportView* view) : QStyledItemDelegate(view), view_(view) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call fills in the font from the model, so the underline must come after it.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.row() == view_->HotRow()) option->font.setUnderline(true);
  }

 private:
  const TReportView* view_;
};

}  // namespace

TReportView::TReportView(std::initializer_list<Column> columns, QWidget* parent)
    : QTableWidget(0, static_cast<int>(columns.size()), parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setIconSize(QSize(16, 16));
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Must follow setIconSize, because the row height depends on the icon size.
  FitRowsToFont();
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setStretchLastSection(false);
  // Without this the style's own minimum could widen a narrow column.
  horizontalHeader()->setMinimumSectionSize(0);
  int col = 0;
  for (const Column& column : columns) {
    setHorizontalHeaderItem(col, new QTableWidgetItem(column.Caption));
    setColumnWidth(col, column.Width);
    ++col;
  }
  setItemDelegate(new THotTrackDelegate(this));
  connect(this, &QAbstractItemView::entered, this, &TReportView::Hover);
}

// Qt emits entered only while mouse tracking is on, so switching it off also clears the row left
// underlined.
void TReportView::SetHotTrack(bool on) {
  setMouseTracking(on);
  if (!on) Hover({});
}

void TReportView::KeepSelectionVisible() {
  QPalette colours = palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  setPalette(colours);
}

QString TReportView::Text(int row, int col) const {
  const QTableWidgetItem* cell = item(row, col);
  return cell ? cell->text() : QString();
}

// Reuses an existing item, which keeps its icon and other data; a cell without one gets a new
// item.
void TReportView::SetText(int row, int col, const QString& text) {
  if (QTableWidgetItem* cell = item(row, col)) {
    cell->setText(text);
    return;
  }
  setItem(row, col, new QTableWidgetItem(text));
}

void TReportView::AddRow(std::initializer_list<QString> texts) {
  const int row = rowCount();
  insertRow(row);
  int col = 0;
  for (const QString& text : texts) setItem(row, col++, new QTableWidgetItem(text));
}

// Qt postpones the layout of inserted rows; this runs it now and then brings the scroll bar ranges
// up to date.
void TReportView::LayOutRowsNow() {
  executeDelayedItemsLayout();
  updateGeometries();
}

// No entered signal comes when the mouse leaves the list, so the underline is cleared here.
void TReportView::leaveEvent(QEvent* event) {
  Hover({});
  QTableWidget::leaveEvent(event);
}

void TReportView::changeEvent(QEvent* event) {
  QTableWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitRowsToFont();
}

// A row holds one line of text or a small image, whichever is taller.
void TReportView::FitRowsToFont() {
  // With the 16-pixel icons a row is at least 17 pixels high; a font 15 pixels high makes it 19.
  verticalHeader()->setDefaultSectionSize(
      qMax(fontMetrics().height() + 4, iconSize().height() + 1));
}

// An invalid index becomes -1, which matches no row. The early return saves a repaint while the
// mouse moves within one row; otherwise the whole viewport is redrawn, since both the old and the
// new row change.
void TReportView::Hover(const QModelIndex& index) {
  const int row = index.isValid() ? index.row() : -1;
  if (row == hotRow_) return;
  hotRow_ = row;
  viewport()->update();
}

}  // namespace zolva
