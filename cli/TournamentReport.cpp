/*
 * Formats what a tournament shows: progress while games run, the standings and the cross table.
 * Progress writes a line per game, or on a terminal redraws one ProgressBar line, which Close has
 * to end before other output follows. The tables are aligned with Padded to fixed or measured
 * widths. Author names, log lines and table cells go through Printable before they are measured or
 * written.
 */
#include "TournamentReport.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "zolva/AnswerExcerpt.h"
#include "zolva/Progress.h"

namespace zolva::cli {
namespace {

constexpr int BarWidth = 30;

std::string Padded(const std::string& text, std::size_t width, bool right) {
  // Text that is too long is kept whole, so a wide value pushes its row out of line but loses no
  // digits.
  if (text.size() >= width) return text;
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

}  // namespace

std::string Printable(const std::string& text) { return MaskControlBytes(text); }

std::string ProgressBar(int done, int games, std::chrono::milliseconds elapsed, int before) {
  // Multiplied before dividing, as done / games would be 0 until the end: 15 of 60 games fill 15 *
  // 30 / 60 = 7 places. No games at all count as a full bar. `done` must lie between 0 and
  // `games`, or one of the string lengths below would go negative.
  const int filled = games > 0 ? done * BarWidth / games : BarWidth;
  std::string line = "[" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + "] " +
                     std::to_string(done) + "/" + std::to_string(games) + "  elapsed " +
                     ClockText(std::chrono::duration_cast<std::chrono::seconds>(elapsed));
  // The pace comes from this run's games alone: resumed after 20 of 60 and now at 25, it is 5
  // games in `elapsed` with 35 to go. Without an estimate the line ends at the elapsed time.
  if (const auto left = TimeLeft(done - before, games - done, elapsed))
    line += "  left ~" + ClockText(std::chrono::duration_cast<std::chrono::seconds>(*left));
  return line;
}

Progress::Progress(std::ostream& out, bool terminal, int games, int done)
    : out_(out),
      terminal_(terminal),
      games_(games),
      before_(done),
      start_(std::chrono::steady_clock::now()) {
  if (done > 0) out_ << "Resumed after game " << done << "/" << games_ << "\n" << std::flush;
  if (terminal_ && games_ > 0) {
    out_ << '\r' << ProgressBar(done, games_, std::chrono::milliseconds(0), done) << std::flush;
    drawn_ = true;
  }
}

void Progress::GameFinished(int done, const std::string& logLine) {
  if (!terminal_) {
    out_ << "Game " << done << "/" << games_ << ": " << Printable(logLine) << '\n' << std::flush;
    return;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start_);
  // Clear to the end of the line: the estimate may have become shorter.
  out_ << '\r' << ProgressBar(done, games_, elapsed, before_) << "\x1b[K" << std::flush;
  drawn_ = true;
}

void Progress::Close() {
  // `drawn_` is cleared afterwards, so a second Close writes nothing.
  if (drawn_) out_ << '\n' << std::flush;
  drawn_ = false;
}

void PrintStandings(std::ostream& out, const std::vector<TStanding>& standings) {
  // 6 is the length of the heading "Author", the least the column may take.
  std::size_t authorWidth = 6;
  for (const TStanding& s : standings)
    authorWidth = std::max(authorWidth, Printable(s.Author).size());
  out << "Standings\n"
      << "Rank  ID  " << Padded("Author", authorWidth, false)
      << "  Points  Wins  Draws  Losses  Avg ms  Max ms  >" << SlowMoveMs << " ms"
      << "    Rating  95 % interval\n";
  for (const TStanding& s : standings) {
    // The widths follow the headings, such as 4 for Rank and 6 for Points. A program with no timed
    // move shows "-" in the three time columns.
    out << Padded(std::to_string(s.Rank), 4, true) << "  " << Padded(std::to_string(s.Id), 2, true)
        << "  " << Padded(Printable(s.Author), authorWidth, false) << "  "
        << Padded(std::to_string(s.Points), 6, true) << "  "
        << Padded(std::to_string(s.Wins), 4, true) << "  "
        << Padded(std::to_string(s.Draws), 5, true) << "  "
        << Padded(std::to_string(s.Losses), 6, true) << "  "
        << Padded(s.TimedMoves > 0 ? std::to_string(s.AverageMs) : "-", 6, true) << "  "
        << Padded(s.TimedMoves > 0 ? std::to_string(s.LongestMs) : "-", 6, true) << "  "
        << Padded(s.TimedMoves > 0 ? std::to_string(s.SlowMoves) : "-", 8, true) << "  "
        << Padded(RatingText(s.Rating), 8, true) << "  " << RatingIntervalText(s.Rating) << '\n';
  }
}

void PrintCrossTable(std::ostream& out, const TResultsTable& table) {
  std::vector<std::size_t> widths(static_cast<std::size_t>(table.ColCount()), 0);
  for (int row = 0; row < table.RowCount(); ++row)
    for (int col = 0; col < table.ColCount(); ++col)
      widths[col] = std::max(widths[col], Printable(table.Cell(col, row)).size());
  out << "Cross table\n";
  for (int row = 0; row < table.RowCount(); ++row) {
    std::string line;
    for (int col = 0; col < table.ColCount(); ++col) {
      if (col > 0) line += "  ";
      // Names read from the left, numbers line up on the right.
      line += Padded(Printable(table.Cell(col, row)), widths[col], col > 0);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace zolva::cli
