#pragma once
// Playing a finished game back on the board from its record: the empty board, then one
// move every 300 ms, ending on the final position with its end-of-game faces.

#include <QObject>
#include <QTimer>
#include <string>

#include "zolva/Board.h"

namespace zolva {

class TZolvaImage;

class TReplay : public QObject {
  Q_OBJECT

 public:
  static constexpr int MoveIntervalMs = 300;

  TReplay(TZolvaImage& board, QObject* parent = nullptr);

  // `columns`: the record's columns, digits '0'..'5', player 1 first.
  void Start(const std::string& columns);
  void Stop();
  bool Active() const { return timer_.isActive(); }

 private:
  void Step();

  TZolvaImage& board_;
  QTimer timer_;
  std::string columns_;
  std::size_t next_ = 0;
  TBoard position_;
};

}  // namespace zolva
