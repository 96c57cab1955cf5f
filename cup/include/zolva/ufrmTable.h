#pragma once
// TfrmResults, the results window: the grid tblResults showing the cross table of
// points and totals. The table itself is a TResultsTable; the grid mirrors its cells.

#include <QWidget>
#include <string>

#include "zolva/ResultsTable.h"

namespace zolva {

class TfrmCompetitors;
class TStringGrid;

class TfrmResults : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmResults(TfrmCompetitors& competitors, QWidget* parent = nullptr);
  ~TfrmResults() override;

  void BuildTable();
  void UpdateTotals();
  // Throws TInOutError on the first failed file step.
  void SaveResults(const std::string& fileName) const;

  TResultsTable& Table() { return table_; }
  auto& Points() { return table_.Points; }

  TStringGrid* tblResults;

 private:
  void ShowLayout();

  TfrmCompetitors& competitors_;
  TResultsTable table_;
};

}  // namespace zolva
