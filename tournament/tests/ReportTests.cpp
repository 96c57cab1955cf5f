/*
 * Checks the HTML report by writing a run's files into a temporary folder, calling WriteReport on
 * it and searching the resulting page for exact pieces of markup and JSON. Most tests start from
 * the known tournament, whole, cut after some games or with one log line altered, so that the
 * expected points, cells and counts can be worked out from its logs. The others cover folders that
 * are no run, hostile text, failing writes and the text conversions on their own. No browser is
 * involved: the page is treated as bytes, and a change to its markup has to be followed here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/Report.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

// It would close a script block and then add an image whose failed load runs code. It has no
// comma, so it can stand as an author in a roster line.
const std::string Hostile = "</script><img src=x onerror=alert(1)>";

// `from` must not be empty, as an empty text is found at every position and the loop would not
// end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Stepping over the inserted text keeps a replacement that itself contains `from` from being
  // replaced again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// The first `games` lines of a log after its empty first line.
std::string FirstGames(const std::string& log, int games) {
  // The log must have at least `games` lines after the empty one, because the result of find is
  // used unchecked.
  std::size_t end = 2;  // the empty line's CR LF
  // Each round moves `end` just behind the next CR LF, so the last line kept is a complete one.
  for (int k = 0; k < games; ++k) end = log.find("\r\n", end) + 2;
  return log.substr(0, end);
}

// Binary mode keeps CR LF as given on every platform. The stream is a temporary, so the file is
// flushed and closed before the function returns.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The known tournament's files, as a finished run leaves them, with Cy's author line
// made hostile where `hostile` is set.
void WriteKnownRun(const TempFolder& folder, bool hostile = false) {
  // The same replacement goes into each file that names authors, so the captions in GAMES.LOG
  // still match the roster.
  const auto author = [&](const std::string& text) {
    return hostile ? Replaced(text, "Cy", Hostile) : text;
  };
  folder.Write("COMPETITORS.CSV", author(testing::KnownCompetitorsAfter));
  folder.Write("GAMES.LOG", author(testing::KnownGamesLog));
  // MOVES.LOG names programs, not authors, and needs no replacement.
  folder.Write("MOVES.LOG", testing::KnownMovesLog);
  folder.Write("RESULTS.CSV", author(testing::KnownResults));
}

// The logs' loss reasons are the runner's failure texts, read from the text table.
class Report : public ::testing::Test {
 protected:
  void SetUp() override { FillTextTable(); }
};

// The page is read back from the disk, so the tests see what was really written. A refusal by
// WriteReport passes through to the caller.
std::string ReportOf(const TempFolder& folder, const TReportOptions& options = {}) {
  WriteReport(folder.Path(), DefaultReportFile(folder.Path()), options);
  return folder.Read(ReportFileName);
}

// Three contestants meet each other twice, once with either side moving first, which makes 3 * 2 =
// 6 games.
TEST_F(Report, FinishedRunLeavesItsFilesAndShowsEverything) {
  TempFolder folder;
  WriteKnownRun(folder);
  const std::string page = ReportOf(folder);
  // Searching backwards from position 0 can match only at the very start, so nothing may precede
  // the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_TRUE(Has(page, "<span id=\"state\" data-state=\"finished\">Finished: all 6 games played"));
  // Standings by points: Ann 9, Cy 7, Bob 1, with ratings.
  EXPECT_TRUE(Has(page, "<td class=\"text\">Ann</td><td>9</td><td>3</td><td>0</td><td>1</td>"));
  // Cy has 3 points each from games 2 and 6, 1 from the draw in game 4 and none from game 5: 7
  // points from two wins, a draw and a loss.
  EXPECT_TRUE(Has(page, "<td class=\"text\">Cy</td><td>7</td><td>2</td><td>1</td><td>1</td>"));
  // The first place each name turns up as a cell gives the order of the standings.
  EXPECT_LT(page.find(">Ann</td>"), page.find(">Cy</td>"));
  EXPECT_LT(page.find(">Cy</td>"), page.find(">Bob, Jr.</td>"));
  // The cross table's cells: Bob's points against Cy, from its draw and its win.
  EXPECT_TRUE(Has(page, "<td data-points=\"4\"><a href=\"#g6\""));
  // Every game, its moves and, for game 1, the bottom row's winning four.
  EXPECT_TRUE(Has(page, "<li id=\"g6\"><a href=\"#g6\">Cy VS Bob, Jr.</a>"));
  // The cells are numbered row by row from the top, six to a row, so the bottom row starts at 5 *
  // 6 = 30 and its columns 0 to 3 are 30 to 33.
  EXPECT_TRUE(Has(page, "\"m\":\"152404123\",\"w\":[30,31,32,33]"));
  // The 36 moves fill all 6 * 6 cells without a four, so the list of winning cells is empty.
  EXPECT_TRUE(
      Has(page, "\"t\":\"Draw.\",\"r\":3,\"m\":\"102111534305014341025025203324325445\",\"w\":[]"));
  EXPECT_TRUE(Has(page, "\"live\":false"));
  // The run's files stay as they were.
  EXPECT_EQ(folder.Read("COMPETITORS.CSV"), testing::KnownCompetitorsAfter);
  EXPECT_EQ(folder.Read("GAMES.LOG"), testing::KnownGamesLog);
  EXPECT_EQ(folder.Read("MOVES.LOG"), testing::KnownMovesLog);
  EXPECT_EQ(folder.Read("RESULTS.CSV"), testing::KnownResults);
}

TEST_F(Report, LoadsNothingAndDeclaresItsPolicy) {
  TempFolder folder;
  // The plain run is needed here: the hostile author line contains "src=", which is searched for
  // below.
  WriteKnownRun(folder);
  const std::string page = ReportOf(folder);
  EXPECT_TRUE(Has(page,
                  "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                  "'none'; img-src data:; style-src 'sha256-"));
  // A policy in a meta element does not govern what stands before it, so it has to come ahead of
  // the styles.
  EXPECT_LT(page.find("Content-Security-Policy"), page.find("<style>"));
  // Without the images' data, nothing names a place to load from.
  std::string text = page;
  const std::string data = "data:image/bmp;base64,";
  // Each round cuts from behind the prefix up to the closing quote and then steps over the prefix,
  // which stays in the text. Encoded image data could otherwise spell one of the words below by
  // chance.
  for (std::size_t at = 0; (at = text.find(data, at)) != std::string::npos;)
    text.erase(at + data.size(), text.find('"', at) - at - data.size()), at += data.size();
  // Even "src=" is forbidden outright, so the embedded images must not be brought in through that
  // attribute either.
  for (const char* outside : {"http:", "https:", "ftp:", "file:", "url(", "@import",
                              "src=", "<link", "<iframe", "<object", "<embed", "fetch(", "XMLHttp"})
    EXPECT_FALSE(Has(text, outside)) << outside;
  EXPECT_EQ(page.find("<script src"), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);
}

TEST_F(Report, OutsideTextStaysText) {
  TempFolder folder;
  // A folder, program and author line that all try to become markup. Windows allows
  // none of < > " in a name.
#ifdef _WIN32
  const std::string sub = "&'x";
  const std::string folderShown = "&amp;&#39;x";
#else
  const std::string sub = "<b>&\"'x";
  const std::string folderShown = "&lt;b&gt;&amp;&quot;&#39;x";
#endif
  std::filesystem::create_directory(folder.File(sub));
  const std::string dir = folder.File(sub) + "/";
  // The slash in "</script>" rules this out as a real file name, so the program stands in the text
  // files only and the roster has to be understood without it.
  const std::string program = "a\"><script>alert(2)</script>.exe";
  const auto write = [&](const std::string& name, const std::string& bytes) {
    WriteFile(dir + name, bytes);
  };
  write("COMPETITORS.CSV", "1,Ann,ann.exe\r\n2," + Hostile + "\x01\x1b[31m," + program + "\r\n");
  // The caption repeats the author's bytes exactly, control characters included, because the game
  // is matched to the roster by them.
  const std::string caption = "Ann VS " + Hostile + "\x01\x1b[31m";
  write("GAMES.LOG", "\r\n" + caption + " - Player 1 won.\r\n");
  write("MOVES.LOG", "\r\n1. ann.exe VS " + program + ": 152404123\r\n");
  WriteReport(dir, dir + ReportFileName);
  const std::string page = ReadFile(dir + ReportFileName);
  // These are the raw forms, which may not turn up anywhere, neither in the markup nor in the
  // script's data.
  for (const std::string& raw : {Hostile, std::string("<b>&"), std::string("<script>alert(2)"),
                                 std::string("\x1b"), std::string("\x01")})
    EXPECT_FALSE(Has(page, raw)) << raw;
  EXPECT_TRUE(Has(page, "<h1 id=\"folder\">" + folderShown + "</h1>"));
  EXPECT_TRUE(Has(page, "&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;??[31m"));
  EXPECT_TRUE(Has(page, "a&quot;&gt;&lt;script&gt;alert(2)&lt;/script&gt;.exe"));
  EXPECT_TRUE(Has(page, "\\u003c/script\\u003e\\u003cimg src=x onerror=alert(1)\\u003e??[31m"));
  // The game still replays: the program's name matched MOVES.LOG.
  EXPECT_TRUE(Has(page, "\"m\":\"152404123\""));
}

// COMPETITORS.CSV read as the run's other steps read it: an author line or a file name with a
// comma is told apart by the programs in the folder; without them, the shortest ".exe" name.
TEST_F(Report, CommasInAuthorsAndFileNames) {
  struct Case {
    const char* Name;
    std::string Author;  // the first contestant's
    std::string File;
    bool Programs;      // the programs are still in the folder
    std::string Shown;  // the author as the standings show it
    bool Replays;       // game 1 matched its MOVES.LOG line
  } cases[] = {
      {"CommaInAuthor", "Ann, Jr.", "ann.exe", true, "Ann, Jr.", true},
      {"CommaInAuthorWithoutPrograms", "Ann, Jr.", "ann.exe", false, "Ann, Jr.", true},
      {"CommaInFileName", "Ann", "a,b.exe", true, "Ann", true},
      {"CommaInBoth", "Ann, Jr.", "a,b.exe", true, "Ann, Jr.", true},
      // Nothing tells "Ann" with "a,b.exe" from "Ann,a" with "b.exe": the shorter name is taken.
      {"CommaInFileNameWithoutPrograms", "Ann", "a,b.exe", false, "Ann,a", false},
  };
  // The roster line is the plain joining of author and file, so "Ann, Jr." with "ann.exe" gives
  // "1,Ann, Jr.,ann.exe", and the reader has to find the right comma.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    if (c.Programs) {
      folder.Write(c.File, "x");
      folder.Write("bob.exe", "x");
    }
    folder.Write("COMPETITORS.CSV", "1," + c.Author + "," + c.File + "\r\n2,Bob,bob.exe\r\n");
    // The log carries the author as the roster will be read, so the result counts in the last case
    // too.
    folder.Write("GAMES.LOG", "\r\n" + c.Shown + " VS Bob - Player 1 won.\r\n");
    folder.Write("MOVES.LOG", "\r\n1. " + c.File + " VS bob.exe: 152404123\r\n");
    const std::string page = ReportOf(folder);
    // One win is worth 3 points, whether or not the game can be replayed.
    EXPECT_TRUE(Has(page, "<td class=\"text\">" + c.Shown + "</td><td>3</td>"));
    // In the last case the roster is read as "b.exe" while MOVES.LOG says "a,b.exe", so the moves
    // must be absent.
    EXPECT_EQ(Has(page, "\"m\":\"152404123\""), c.Replays);
  }
}

TEST_F(Report, InterruptedAndLiveRunsShowTheGamesSoFar) {
  struct Case {
    const char* Name;
    bool Live;
    const char* State;
    const char* Data;
  } cases[] = {
      {"Interrupted", false, "data-state=\"interrupted\">Interrupted at game 4 of 6 (3 played)",
       "\"live\":false"},
      {"Live", true, "data-state=\"live\">In progress: game 4 of 6 is being played",
       "\"live\":true"},
  };
  // Both cases have the same files on disk, and only the option tells a run that stopped from one
  // still going.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    folder.Write("COMPETITORS.CSV", testing::KnownCompetitorsBefore);
    // Three lines mean that game 4 is the next. There is no RESULTS.CSV, so the points must come
    // from the games themselves.
    folder.Write("GAMES.LOG", FirstGames(testing::KnownGamesLog, 3));
    folder.Write("MOVES.LOG", FirstGames(testing::KnownMovesLog, 3));
    TReportOptions options;
    options.Live = c.Live;
    const std::string page = ReportOf(folder, options);
    EXPECT_TRUE(Has(page, c.State));
    EXPECT_TRUE(Has(page, c.Data));
    EXPECT_TRUE(Has(page, "<li id=\"g3\">"));
    EXPECT_FALSE(Has(page, "<li id=\"g4\">"));
    // Ann won games 1 and 3, Cy game 2; the cells of games not played stay empty.
    EXPECT_TRUE(Has(page, "<td class=\"text\">Ann</td><td>6</td><td>2</td><td>0</td><td>1</td>"));
    // Cy has played only game 2, which Ann lost by leaving no output file.
    EXPECT_TRUE(Has(page, "<td class=\"text\">Cy</td><td>3</td><td>1</td><td>0</td><td>0</td>"));
    // Bob lost both games against Ann, so the cell shows a 0 and is not left empty. Its first link
    // is game 3, the one Bob opened.
    EXPECT_TRUE(Has(page,
                    "<th class=\"text\">2. Bob, Jr.</th><td data-points=\"0\">"
                    "<a href=\"#g3\""));
  }
}

TEST_F(Report, RunsWithoutReplaysSayWhy) {
  struct Case {
    const char* Name;
    // Without a value the folder has no MOVES.LOG at all. The altered logs each spoil one game:
    // the second line names another program, or game 1 drops seven pieces into a column that holds
    // six.
    std::optional<std::string> MovesLog;
    const char* Why;
    int Replayable;
  } cases[] = {
      {"NoMovesLog", std::nullopt, "The folder has no MOVES.LOG, so the games cannot be replayed",
       0},
      {"ShortMovesLog", FirstGames(testing::KnownMovesLog, 4), "2 games have no replay", 4},
      {"MovesOfAnotherGame",
       Replaced(testing::KnownMovesLog, "2. seq1201333n_41432.exe", "2. other.exe"),
       "1 game has no replay", 5},
      {"IllegalMoves", Replaced(testing::KnownMovesLog, ": 152404123", ": 1111111"),
       "1 game has no replay", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    WriteKnownRun(folder);
    // The known run brings its own MOVES.LOG, which has to go before the case's version, if there
    // is one, takes its place.
    std::filesystem::remove(folder.File("MOVES.LOG"));
    if (c.MovesLog) folder.Write("MOVES.LOG", *c.MovesLog);
    const std::string page = ReportOf(folder);
    EXPECT_TRUE(Has(page, c.Why));
    EXPECT_TRUE(Has(page, "Finished: all 6 games played"));
    // Games without a replay still stand in the list, since their results come from GAMES.LOG.
    EXPECT_TRUE(Has(page, "<li id=\"g6\">"));
    int replayable = 0;
    // A game's data has an "m" entry only if it can be replayed, so counting the entries counts
    // the replays.
    for (std::size_t at = 0; (at = page.find("\"m\":\"", at)) != std::string::npos; ++at)
      ++replayable;
    EXPECT_EQ(replayable, c.Replayable);
    EXPECT_EQ(Has(page, "<div id=\"board\""), c.Replayable > 0);
  }
}

TEST_F(Report, LogLinesThatDoNotFitAreLeftOutAndNamed) {
  TempFolder folder;
  WriteKnownRun(folder);
  // The added words make the result one that no game ends with, while the two lines after it stay
  // valid.
  folder.Write("GAMES.LOG", Replaced(testing::KnownGamesLog, "Bob, Jr. VS Cy - Draw.",
                                     "Bob, Jr. VS Cy - Draw, more or less."));
  const std::string page = ReportOf(folder);
  EXPECT_TRUE(Has(page, "<ul class=\"problems\">"));
  EXPECT_TRUE(Has(page, "the GAMES.LOG line of game 4 has no result a game ends with"));
  // Reading stops at the bad line: games 5 and 6 do not count although their lines are sound, and
  // the RESULTS.CSV in the folder does not make the run a finished one.
  EXPECT_TRUE(Has(page, "Interrupted at game 4 of 6 (3 played)"));
  EXPECT_FALSE(Has(page, "<li id=\"g4\">"));
}

TEST_F(Report, NoRunIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* Name;
    std::vector<std::pair<const char*, std::string>> Files;
    const char* Why;
  } cases[] = {
      {"EmptyFolder", {}, "the folder has no COMPETITORS.CSV"},
      {"OnlyContestants", {{"a.exe", "x"}}, "the folder has no COMPETITORS.CSV"},
      {"RosterWithoutGames",
       {{"COMPETITORS.CSV", testing::KnownCompetitorsBefore}},
       "the folder has no GAMES.LOG"},
      {"EmptyRoster",
       {{"COMPETITORS.CSV", ""}, {"GAMES.LOG", "\r\n"}},
       "COMPETITORS.CSV lists no contestant"},
      {"NotARoster",
       {{"COMPETITORS.CSV", "Ann,ann.exe\r\n"}, {"GAMES.LOG", "\r\n"}},
       "line 1 of COMPETITORS.CSV is not \"1,AUTHOR,FILE.exe\" but \"Ann,ann.exe\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    // The cases add one file at a time, so each reaches a later check than the one before: no
    // roster, no log, an empty roster, a malformed line.
    for (const auto& [name, bytes] : c.Files) folder.Write(name, bytes);
    try {
      WriteReport(folder.Path(), DefaultReportFile(folder.Path()));
      ADD_FAILURE() << "no refusal";
    } catch (const TNoRun& refused) {
      EXPECT_TRUE(Has(refused.what(), c.Why)) << refused.what();
    }
    // The refusal must come before the report file is created, or a folder that is no run would be
    // left with a page.
    EXPECT_FALSE(folder.Exists(ReportFileName));
  }
}

// A roster of 30, the most a run has, numbered 1..30.
std::string Roster(int contestants) {
  std::string roster;
  for (int id = 1; id <= contestants; ++id)
    roster += std::to_string(id) + ",Author " + std::to_string(id) + ",p" + std::to_string(id) +
              ".exe\r\n";
  return roster;
}

TEST_F(Report, ThirtyContestantsAreARunAndThirtyOneAreNot) {
  TempFolder folder;
  folder.Write("GAMES.LOG", "\r\nAuthor 1 VS Author 2 - Draw.\r\n");
  folder.Write("COMPETITORS.CSV", Roster(30));
  const std::string page = ReportOf(folder);
  // Every contestant meets the 29 others with either side first, so there are 30 * 29 = 870 games.
  EXPECT_TRUE(Has(page, "30 contestants, 1 of 870 games"));
  EXPECT_TRUE(Has(page, "<tr data-id=\"30\">"));
  EXPECT_TRUE(Has(page, "<th class=\"text\">30. Author 30</th>"));
  folder.Write("COMPETITORS.CSV", Roster(31));
  // The page of the 30 has to go first, or the last check would find it and could not tell whether
  // the refused call wrote one.
  std::filesystem::remove(folder.File(ReportFileName));
  EXPECT_THROW(ReportOf(folder), TNoRun);
  EXPECT_FALSE(folder.Exists(ReportFileName));
}

TEST_F(Report, RunStartedWithNoGameYetHasAPage) {
  TempFolder folder;
  folder.Write("COMPETITORS.CSV", testing::KnownCompetitorsBefore);
  // A log with just its empty first line is a run with no games, unlike a missing log, which is
  // refused.
  folder.Write("GAMES.LOG", "\r\n");
  folder.Write("MOVES.LOG", "\r\n");
  const std::string page = ReportOf(folder);
  EXPECT_TRUE(Has(page, "Interrupted at game 1 of 6 (0 played)"));
  EXPECT_TRUE(Has(page, "No game has been played yet."));
}

TEST_F(Report, IsWrittenWholeOverAnOldOneOrNotAtAll) {
  TempFolder folder;
  WriteKnownRun(folder);
  folder.Write(ReportFileName, "an older report, much longer than nothing at all");
  const std::string page = ReportOf(folder);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  // The closing tag and its line feed are 8 characters, so the page is complete and nothing of the
  // older report follows it.
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
  // No temporary file stays behind.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    (void)entry;
    ++entries;
  }
  // The run's four files and the report make five.
  EXPECT_EQ(entries, 5);
  // The same impossible path is tried both ways: WriteReport throws, while UpdateReport returns a
  // message that starts with the path, and an empty text when the writing succeeds.
  EXPECT_THROW(WriteReport(folder.Path(), folder.File("no such folder/REPORT.HTML")), TInOutError);
  EXPECT_EQ(UpdateReport(folder.Path(), folder.File("no such folder/REPORT.HTML"), {})
                .find(folder.File("no such folder/REPORT.HTML") + ": "),
            0u);
  EXPECT_EQ(UpdateReport(folder.Path(), folder.File("R.HTML"), {}), "");
}

TEST_F(Report, PageTexts) {
  struct Case {
    const char* Name;
    std::string Bytes;
    // The text with its encoding and control characters put right, but with its markup untouched:
    // escaping for HTML is a separate step.
    std::string Page;
    std::string Json;
  } cases[] = {
      {"Plain", "Ann", "Ann", "\"Ann\""},
      {"Markup", "<a href='x'>&\"", "<a href='x'>&\"", "\"\\u003ca href='x'\\u003e\\u0026\\\"\""},
      {"Controls", std::string("a\x01\tb\x7f\x1b", 6), "a??b??", "\"a??b??\""},
      {"Utf8Kept", "J\xc3\xbcri \xe2\x82\xac", "J\xc3\xbcri \xe2\x82\xac",
       "\"J\xc3\xbcri \xe2\x82\xac\""},
      {"Latin1Converted", "J\xfcri", "J\xc3\xbcri", "\"J\xc3\xbcri\""},
      {"C1ControlsInEither", "a\xc2\x85z", "a?z", "\"a?z\""},
      {"LineSeparators", "a\xe2\x80\xa8z\\", "a\xe2\x80\xa8z\\", "\"a\\u2028z\\\\\""},
  };
  // Bytes that are not valid UTF-8 are taken as Latin-1, so \xfc becomes \xc3\xbc, while valid
  // sequences stay. A control character becomes one question mark however many bytes it takes:
  // \xc2\x85 is two bytes and gives one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PageText(c.Bytes), c.Page);
    // The line separator U+2028 is kept in the page's text but escaped here, as older JavaScript
    // engines end a string literal at it.
    EXPECT_EQ(JsonString(c.Bytes), c.Json);
  }
  // Both kinds of quotes are escaped, so the result can also stand inside an attribute's value.
  EXPECT_EQ(HtmlEscaped("<a href='x'>&\""), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;");
}

}  // namespace
}  // namespace zolva
