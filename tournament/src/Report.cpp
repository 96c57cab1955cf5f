/*
 * Builds a tournament report as one HTML page, with its style, script and data inline, and writes
 * it to a file. WriteReport reads the run record from a folder, has ReportHtml render it through a
 * Page, and stores the finished text; UpdateReport wraps that and returns an error text where
 * WriteReport throws. Page tallies points and standings in its constructor, then Html appends the
 * sections to one shared stream in page order. Contestant ids count from 1 while the vectors count
 * from 0, and a game's position in the record is taken as its place in the schedule, on which the
 * cross table and the game links rely.
 */
#include "zolva/Report.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "ReportAssets.h"
#include "ReportFaces.h"
#include "zolva/ContestantFolder.h"
#include "zolva/PageText.h"
#include "zolva/Standings.h"
#include "zolva/TextFile.h"
#include "zolva/Version.h"
#include "zolva/ZolvaApp.h"

namespace zolva {
namespace {

// The scores of one game, as the results table counts them.
constexpr int WinPoints = 3;
constexpr int DrawPoints = 1;

std::string Number(long long value) { return std::to_string(value); }

// Splits a count of seconds since 1970 into a date and a time of day. Seconds are dropped, not
// rounded: 86399 gives 1970-01-01 23:59 UTC.
std::string UtcText(long long seconds) {
  using namespace std::chrono;
  const sys_seconds time{std::chrono::seconds{seconds}};
  // Rounding down, not towards zero, keeps the time of day non-negative before 1970 too: -60 falls
  // on 1969-12-31 at 23:59.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d UTC", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
  return text;
}

// Finished outranks live, so a finished run reads the same whichever way the report was asked for.
// The game under way is the one after those recorded: with 3 of 12 games played, a live run names
// game 4.
std::string StateText(const TRunRecord& run, bool live) {
  const int played = static_cast<int>(run.Games.size());
  const std::string of = " of " + Number(run.GameCount);
  if (run.Finished) return "Finished: all " + Number(run.GameCount) + " games played";
  if (live)
    return played < run.GameCount
               ? "In progress: game " + Number(played + 1) + of + " is being played"
               : "In progress: " + Number(played) + of + " games played";
  if (played < run.GameCount)
    return "Interrupted at game " + Number(played + 1) + of + " (" + Number(played) + " played)";
  // Reached when each scheduled game is recorded but the run is neither finished nor live.
  return "Interrupted after the last game: RESULTS.CSV was not written";
}

// Points of contestant `id` from one game.
int PointsOf(const TRecordedGame& game, int id) {
  // The draw must be tested first, since the next line takes any result other than 1 as a win for
  // the second player. A draw pays out without looking at the id, so callers pass only one of the
  // game's two players.
  if (game.Result.Result == OutcomeDraw) return DrawPoints;
  const int winner = game.Result.Result == 1 ? game.Players.First : game.Players.Second;
  return winner == id ? WinPoints : 0;
}

// Game index of (first, second) in the schedule of n contestants.
int GameIndex(int n, int first, int second) {
  // Each contestant begins n - 1 games in a row, and the opponents in that row skip the contestant
  // itself, hence the extra 1 taken off for opponents with a higher id. With n = 4, (2,1) gives 3,
  // (2,3) gives 4, and the last game (4,3) gives 11. The two ids must differ.
  return (first - 1) * (n - 1) + (second < first ? second - 1 : second - 2);
}

// Renders one page from one run record. Html appends to the member stream and never clears it, so
// a Page serves for a single call.
class Page {
 public:
  Page(const TRunRecord& run, const TReportOptions& options) : run_(run), options_(options) {
    n_ = static_cast<int>(run.Contestants.size());
    // Sized before the loop, which indexes it by id - 1; the players' ids must therefore lie
    // between 1 and the number of contestants.
    totals_.assign(static_cast<std::size_t>(n_), 0);
    standings_.Reset(n_);
    for (const TRecordedGame& game : run.Games) {
      standings_.Record(game.Players, game.Result.Result);
      totals_[game.Players.First - 1] += PointsOf(game, game.Players.First);
      totals_[game.Players.Second - 1] += PointsOf(game, game.Players.Second);
    }
  }

  std::string Html() {
    Head();
    out_ << "<body>\n";
    Header();
    out_ << "<main>\n";
    Standings();
    Replay();
    CrossTable();
    Games();
    out_ << "</main>\n";
    Data();
    // The script comes after the body's elements and the data block, so both are already parsed
    // when it runs. Nothing may be put between the tags and the script text, because the hash in
    // the page's policy covers each character between them.
    out_ << "<script>" << ReportScript << "</script>\n</body>\n</html>\n";
    return out_.str();
  }

 private:
  void Head() {
    // The policy blocks whatever it does not list: images must be data URIs, and only the style
    // and script whose hashes match are applied. A changed style or script needs its hash constant
    // changed with it, or browsers will ignore it.
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "img-src data:; style-src 'sha256-"
         << ReportStyleSha256 << "'; script-src 'sha256-" << ReportScriptSha256
         << "'; base-uri 'none'; form-action 'none'\">\n"
         << "<meta name=\"referrer\" content=\"no-referrer\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<meta name=\"generator\" content=\"Zolvadrop referee kit " << KitVersion() << "\">\n"
         << "<title>Tournament report: " << HtmlEscaped(run_.FolderName) << "</title>\n"
         << "<style>" << ReportStyle << "</style>\n</head>\n";
  }

  void Header() {
    // Tests in the same order as StateText, so the attribute and the visible wording agree.
    const char* state = run_.Finished ? "finished" : options_.Live ? "live" : "interrupted";
    out_ << "<header>\n<h1 id=\"folder\">" << HtmlEscaped(run_.FolderName) << "</h1>\n"
         << "<p class=\"meta\"><span id=\"state\" data-state=\"" << state << "\">"
         << StateText(run_, options_.Live) << "</span> <span>" << n_ << " contestants, "
         << run_.Games.size() << " of " << run_.GameCount << " games</span>";
    // A time of 0 stands for no logged game, and the date is left out.
    if (run_.LoggedAt != 0)
      out_ << " <span id=\"date\">last game logged " << UtcText(run_.LoggedAt) << "</span>";
    out_ << "</p>\n";
    if (!run_.Problems.empty()) {
      out_ << "<ul class=\"problems\">\n";
      for (const std::string& problem : run_.Problems)
        out_ << "<li>" << HtmlEscaped(problem) << "</li>\n";
      out_ << "</ul>\n";
    }
    out_ << "</header>\n";
  }

  void Standings() {
    // Authors and totals are both in contestant order, so entry id - 1 of each belongs to the same
    // contestant. The ranked rows come back in another order and are matched to their file names
    // through the id.
    std::vector<std::string> authors;
    for (const TRecordedContestant& c : run_.Contestants) authors.push_back(c.Author);
    out_ << "<section id=\"standings-section\">\n<h2>Standings</h2>\n<div class=\"scroll\">"
         << "<table id=\"standings\">\n<thead><tr><th>Rank</th><th class=\"text\">Program</th>"
            "<th class=\"text\">Author</th><th>Points</th><th>Wins</th><th>Draws</th>"
            "<th>Losses</th><th>Rating</th><th>95&nbsp;% interval</th></tr></thead>\n<tbody>\n";
    for (const TStanding& s : standings_.Ranked(authors, totals_)) {
      out_ << "<tr data-id=\"" << s.Id << "\"><td>" << s.Rank << "</td><td class=\"text file\">"
           << HtmlEscaped(run_.Contestants[s.Id - 1].FileName) << "</td><td class=\"text\">"
           << HtmlEscaped(s.Author) << "</td><td>" << s.Points << "</td><td>" << s.Wins
           << "</td><td>" << s.Draws << "</td><td>" << s.Losses << "</td><td>"
           << HtmlEscaped(RatingText(s.Rating)) << "</td><td>"
           << HtmlEscaped(RatingIntervalText(s.Rating)) << "</td></tr>\n";
    }
    // The 3 and 1 are spelled out in this text, so a change to WinPoints or DrawPoints has to be
    // made here as well.
    out_ << "</tbody></table></div>\n<p class=\"note\">3 points for a win, 1 for a draw. The "
            "rating is on the Elo scale, its mean 0 over the contestants that played, from all "
            "games so far by maximum likelihood (a draw counts as half a win). \"&gt;=\" marks a "
            "contestant that never let the others score against it: the data only bound its "
            "rating from below (\"&lt;=\": from above).</p>\n</section>\n";
  }

  void Replay() {
    // One replayable game is enough to bring out the board and its controls.
    bool any = false;
    for (const TRecordedGame& game : run_.Games) any = any || game.Replayable;
    out_ << "<section id=\"replay-section\">\n<h2>Replay</h2>\n";
    if (any)
      out_ << "<div id=\"replay\">\n<p id=\"replay-caption\"></p>\n"
              "<div id=\"board\" class=\"board\"></div>\n"
              "<div class=\"controls\">"
              "<button type=\"button\" id=\"first\" title=\"First (Home)\">|&#x25C0;</button>"
              "<button type=\"button\" id=\"prev\" title=\"Previous (Left)\">&#x25C0;</button>"
              "<button type=\"button\" id=\"play\" title=\"Play (Space)\">Play</button>"
              "<button type=\"button\" id=\"next\" title=\"Next (Right)\">&#x25B6;</button>"
              "<button type=\"button\" id=\"last\" title=\"Last (End)\">&#x25B6;|</button>"
              "</div>\n"
              "<input type=\"range\" id=\"slider\" min=\"0\" max=\"0\" value=\"0\" "
              "aria-label=\"Move\">\n"
              "<p id=\"replay-move\"></p>\n<p id=\"replay-result\"></p>\n"
              "<label class=\"pick\">Game <select id=\"game\"></select></label>\n</div>\n"
              "<noscript><p>The replay needs the page's own script.</p></noscript>\n";
    // This text is shown even below a board, so a run where only some games can be replayed may
    // carry both.
    if (!run_.NoReplay.empty())
      out_ << "<p class=\"no-replay\" id=\"no-replay\">" << HtmlEscaped(run_.NoReplay) << "</p>\n";
    else if (!any)
      out_ << "<p class=\"no-replay\" id=\"no-replay\">No game has been played yet.</p>\n";
    out_ << "</section>\n";
  }

  void CrossTable() {
    // Slots of games not yet played stay null. The record must not hold more games than GameCount,
    // and GameCount must cover the n * (n - 1) indexes that GameIndex can give.
    std::vector<const TRecordedGame*> byIndex(static_cast<std::size_t>(run_.GameCount), nullptr);
    for (std::size_t k = 0; k < run_.Games.size(); ++k) byIndex[k] = &run_.Games[k];
    out_ << "<section id=\"cross-section\">\n<h2>Cross table</h2>\n<div class=\"scroll\">"
         << "<table id=\"cross\">\n<thead><tr><th></th>";
    for (int j = 1; j <= n_; ++j) out_ << "<th>" << j << "</th>";
    out_ << "<th>Total</th></tr></thead>\n<tbody>\n";
    for (int i = 1; i <= n_; ++i) {
      out_ << "<tr><th class=\"text\">" << i << ". " << HtmlEscaped(run_.Contestants[i - 1].Author)
           << "</th>";
      for (int j = 1; j <= n_; ++j) {
        if (i == j) {
          out_ << "<td class=\"self\">X</td>";
          continue;
        }
        const int home = GameIndex(n_, i, j);
        const int away = GameIndex(n_, j, i);
        std::string links;
        int points = 0;
        bool played = false;
        // The game the row's contestant began comes first, as the note under the table promises. A
        // win there and a draw in the other show as links 3 and 1, with 4 as the cell's points.
        for (int k : {home, away}) {
          const TRecordedGame* game = byIndex[k];
          if (!game) continue;
          played = true;
          points += PointsOf(*game, i);
          links += "<a href=\"#g" + Number(k + 1) + "\" title=\"Game " + Number(k + 1) + ": " +
                   HtmlEscaped(game->Caption) + " - " + HtmlEscaped(game->Result.Text) + "\">" +
                   Number(PointsOf(*game, i)) + "</a>";
        }
        // Tells a lost game from an unplayed one: two losses give a cell with 0 points, no games
        // an empty cell.
        if (played)
          out_ << "<td data-points=\"" << points << "\">" << links << "</td>";
        else
          out_ << "<td></td>";
      }
      out_ << "<td class=\"total\">" << totals_[i - 1] << "</td></tr>\n";
    }
    out_ << "</tbody></table></div>\n<p class=\"note\">Each cell holds the row's points from "
            "its two games against the column, first the one it began; each links to its "
            "game.</p>\n</section>\n";
  }

  void Games() {
    out_ << "<section id=\"games-section\">\n<h2>Games</h2>\n<ol id=\"games\">\n";
    for (std::size_t k = 0; k < run_.Games.size(); ++k) {
      const TRecordedGame& game = run_.Games[k];
      // These ids, counted from 1, are the targets of the cross table's links, so both places must
      // number the games alike.
      out_ << "<li id=\"g" << k + 1 << "\"><a href=\"#g" << k + 1 << "\">"
           << HtmlEscaped(game.Caption) << "</a> - <span class=\"result\">"
           << HtmlEscaped(game.Result.Text) << "</span></li>\n";
    }
    out_ << "</ol>\n</section>\n";
  }

  // Writes the JSON that the page's script works from. Entities are not decoded inside a script
  // element, so strings go through JsonString here and not through HtmlEscaped.
  void Data() {
    const TReportFaces faces = MakeReportFaces(ReportFacesArt);
    const auto pair = [](const std::string(&images)[2]) {
      return "[" + JsonString(images[0]) + "," + JsonString(images[1]) + "]";
    };
    out_ << "<script type=\"application/json\" id=\"report-data\">{\"live\":"
         << (options_.Live && !run_.Finished ? "true" : "false")
         << ",\"reload\":" << ReportReloadSeconds
         << ",\"faces\":{\"hole\":" << JsonString(faces.Hole)
         << ",\"playing\":" << pair(faces.Playing) << ",\"winning\":" << pair(faces.Winning)
         << ",\"losing\":" << pair(faces.Losing) << ",\"drawn\":" << pair(faces.Drawn)
         << "},\"games\":[";
    for (std::size_t k = 0; k < run_.Games.size(); ++k) {
      const TRecordedGame& game = run_.Games[k];
      // The int{} makes the result print as a number, where a character-sized type would print as
      // a character. A game that cannot be replayed has null for its moves but keeps its caption
      // and result.
      out_ << (k > 0 ? ",\n" : "\n") << "{\"c\":" << JsonString(game.Caption)
           << ",\"t\":" << JsonString(game.Result.Text) << ",\"r\":" << int{game.Result.Result}
           << ",\"m\":" << (game.Replayable ? JsonString(game.Result.Columns) : "null")
           << ",\"w\":[";
      for (std::size_t i = 0; i < game.WinningCells.size(); ++i)
        out_ << (i > 0 ? "," : "") << game.WinningCells[i];
      out_ << "]}";
    }
    out_ << "]}</script>\n";
  }

  // Both references must outlive the Page; ReportHtml ensures this by using the Page up within one
  // expression.
  const TRunRecord& run_;
  const TReportOptions& options_;
  int n_ = 0;
  std::vector<std::int32_t> totals_;
  TStandings standings_;
  std::ostringstream out_;
};

}  // namespace

std::string ReportHtml(const TRunRecord& run, const TReportOptions& options) {
  return Page(run, options).Html();
}

std::string DefaultReportFile(const std::string& folder) {
  return WithTrailingSeparator(folder) + ReportFileName;
}

void WriteReport(const std::string& folder, const std::string& file,
                 const TReportOptions& options) {
  // The whole page is built before the file is touched, so a record that cannot be read leaves an
  // earlier report as it was.
  const std::string html = ReportHtml(ReadRunRecord(folder), options);
  const FileStatus status = ReplaceWhole(file, html);
  if (!status) throw TInOutError(status.Error, status.Message(), file);
}

// Returns an empty string on success and a message on failure, so a caller can carry on when the
// report cannot be written.
std::string UpdateReport(const std::string& folder, const std::string& file,
                         const TReportOptions& options) {
  try {
    WriteReport(folder, file, options);
    return "";
  } catch (const TInOutError& error) {
    return file + ": " + error.what();
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace zolva
