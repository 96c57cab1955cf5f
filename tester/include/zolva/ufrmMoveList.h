#pragma once
// TfrmMoveList, the move list: every move of the game in the main window, by whom,
// into which column, and how long the program took for each of its own.

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QTreeWidget;

namespace zolva {

struct TMoveRecord {
  std::uint8_t Player;                  // 1 or 2
  bool ByProgram;                       // false: the person's move
  std::int32_t Column;                  // 0..5
  std::optional<std::uint32_t> TimeMs;  // the program's time; none for the person
};

class TfrmMoveList : public QWidget {
 public:
  explicit TfrmMoveList(QWidget* owner);

  // Shows the window (not modal) and brings it to the front.
  void ShowList();
  void SetMoves(const std::vector<TMoveRecord>& moves);
  void SetLanguage();

  QTreeWidget* lvMoves;

 private:
  void Fill();
  void FitWidth();

  std::vector<TMoveRecord> moves_;
};

}  // namespace zolva
