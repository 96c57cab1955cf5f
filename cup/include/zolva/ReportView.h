#pragma once
// A list in report view: rows of plain-text cells under fixed-width columns, grid
// lines, whole-row selection and optional small images. Used for the roster and the
// schedule.

#include <QTableWidget>
#include <initializer_list>

namespace zolva {

class TReportView : public QTableWidget {
  Q_OBJECT

 public:
  struct Column {
    QString Caption;
    int Width;
  };
  TReportView(std::initializer_list<Column> columns, QWidget* parent = nullptr);

  // Underlines the row under the mouse.
  void SetHotTrack(bool on);
  // Keeps the selection's colours while the list has no focus.
  void KeepSelectionVisible();

  // The text of row `row`, column `col`; empty when there is no such cell.
  QString Text(int row, int col) const;
  void SetText(int row, int col, const QString& text);
  // Appends a row holding `texts`, one per column.
  void AddRow(std::initializer_list<QString> texts);
  int HotRow() const { return hotRow_; }
  // Lays out rows added since the last turn of the event loop, so that scrolling
  // can reach them at once.
  void LayOutRowsNow();

 protected:
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Hover(const QModelIndex& index);
  void FitRowsToFont();
  int hotRow_ = -1;
};

}  // namespace zolva
