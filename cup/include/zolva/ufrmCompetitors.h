#pragma once
// TfrmCompetitors, the roster window: the list of contestants with their ids, program
// files and authors. The roster itself (runners, totals, folder) is a TRoster; the
// window shows it and keeps the names by which the tournament reaches it.

#include <QWidget>
#include <string>

#include "zolva/Roster.h"

namespace zolva {

class TReportView;

class TfrmCompetitors : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmCompetitors(QWidget* parent = nullptr);
  ~TfrmCompetitors() override;

  void ClearItems();
  bool AddItem(const std::string& fileName);
  // Throws TInOutError on the first failed file step.
  void SaveCompetitors(const std::string& fileName, bool withTotals) const;

  TRoster& Roster() { return roster_; }
  const TRoster& Roster() const { return roster_; }
  auto& Players() { return roster_.Players; }
  auto& Totals() { return roster_.Totals; }
  std::string& Folder() { return roster_.Folder; }

  TReportView* lvCompetitors;

 private:
  TRoster roster_;
};

}  // namespace zolva
