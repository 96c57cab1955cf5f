#pragma once
// TfrmStandings, the standings window: rank, program, author, points, wins, draws, losses
// and the move times of every contestant of the current run, redrawn after each game.

#include <QWidget>
#include <functional>

class QPushButton;
#include <vector>

#include "zolva/Roster.h"
#include "zolva/Standings.h"

namespace zolva {

class TReportView;

class TfrmStandings : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmStandings(QWidget* parent = nullptr);

  // One row per contestant, in the order of `standings`.
  void ShowStandings(const std::vector<TStanding>& standings, const TRoster& roster);

  TReportView* lvStandings;
  // "Save...": the ranked table as CSV; the main window asks where and writes it.
  QPushButton* btnSave;
  std::function<void()> OnSave;
};

}  // namespace zolva
