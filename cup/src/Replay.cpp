/*
 * Plays a recorded game back on the board, one move per timer tick, from a string with one digit
 * for the zero-based column of each move.
 */
#include "zolva/Replay.h"

#include "zolva/ZolvaImage.h"

namespace zolva {

TReplay::TReplay(TZolvaImage& board, QObject* parent) : QObject(parent), board_(board) {
  timer_.setInterval(MoveIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &TReplay::Step);
}

void TReplay::Start(const std::string& columns) {
  Stop();
  columns_ = columns;
  next_ = 0;
  position_ = TBoard();
  board_.SetBoard(position_);
  if (!columns_.empty()) timer_.start();
}

void TReplay::Stop() { timer_.stop(); }

void TReplay::Step() {
  if (next_ >= columns_.size()) {
    Stop();
    return;
  }
  const int col = columns_[next_] - '0';
  const std::uint8_t player = next_ % 2 == 0 ? 1 : 2;
  ++next_;
  // The range test runs first, so a character outside the columns never reaches DropRow; either
  // way a negative row ends the replay.
  const int row = col >= 0 && col < BoardCols ? DropRow(position_, col) : -1;
  if (row < 0) {
    Stop();
    return;
  }
  position_.At(row, col) = player;
  // Stopped before the last board: setting a finished board runs the event loop once.
  if (next_ >= columns_.size()) Stop();
  board_.SetBoard(position_);
}

}  // namespace zolva
