/*
 * Turns the events of a run into one line of text. Start, GameBegins, GameFinished and Stop each
 * update the counters or the timer, then call Refresh, which rebuilds the whole text from them.
 * Between events the one-second timer calls Refresh too, so the elapsed time keeps moving.
 */
#include "zolva/ProgressPanel.h"

#include <chrono>

#include "zolva/Progress.h"

namespace zolva {
namespace {

QString Clock(std::chrono::milliseconds time) {
  // Cut to whole seconds, not rounded: 1999 ms counts as 1 s.
  return QString::fromStdString(ClockText(std::chrono::duration_cast<std::chrono::seconds>(time)));
}

QString ProgressText(int current, int games, std::chrono::milliseconds elapsed,
                     std::optional<std::chrono::milliseconds> left) {
  QString text = QStringLiteral("game %1 of %2, %3").arg(current).arg(games).arg(Clock(elapsed));
  if (left) text += QStringLiteral(", ~%1 left").arg(Clock(*left));
  return text;
}

}  // namespace

TProgressPanel::TProgressPanel(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("progressPanel"));
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Clear of the window's right edge, where the text would touch the frame.
  setContentsMargins(0, 0, RightGap, 0);
  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, &TProgressPanel::Refresh);
  // Until the first run the status text has the whole bar.
  hide();
}

QString TProgressPanel::WidestText() {
  using std::chrono::hours;
  const auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(hours(99));
  return ProgressText(870, 870, longest, longest);
}

void TProgressPanel::Start(int games, int done) {
  games_ = games;
  before_ = done;
  current_ = done;
  played_ = 0;
  elapsed_.start();
  // Fixed for the widest text, so the label keeps its size as the digits change.
  setFixedWidth(fontMetrics().horizontalAdvance(WidestText()) + 2 * margin() + 8 + RightGap);
  show();
  clock_.start();
  Refresh();
}

void TProgressPanel::GameBegins(int gameIndex) {
  current_ = gameIndex + 1;
  Refresh();
}

void TProgressPanel::GameFinished() {
  ++played_;
  Refresh();
}

void TProgressPanel::Stop() {
  // Stopped before the refresh, since Refresh drops the time left once the timer is inactive.
  clock_.stop();
  Refresh();
}

void TProgressPanel::Refresh() {
  const std::chrono::milliseconds elapsed =
      elapsedClock_ ? elapsedClock_()
                    : std::chrono::milliseconds(elapsed_.isValid() ? elapsed_.elapsed() : 0);
  // Games from before a resume are done but don't count towards the pace: after Start(870, 100)
  // and 20 finished games, TimeLeft gets 20 played and 750 to go.
  const int done = before_ + played_;
  setText(
      ProgressText(current_, games_, elapsed,
                   clock_.isActive() ? TimeLeft(played_, games_ - done, elapsed) : std::nullopt));
}

}  // namespace zolva
