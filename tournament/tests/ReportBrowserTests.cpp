// The report in a real browser: report_browser.py drives a headless Chromium through the
// page's own controls and checks what it shows against the run's files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CommandRun.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/Report.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::CommandResult;
using testing::RunCommand;
using testing::TempFolder;

constexpr int Skipped = 77;
const std::string Hostile = "</script><img src=x onerror=alert(1)>";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// The logs' loss reasons are the runner's failure texts, read from the text table.
class ReportInBrowser : public ::testing::Test {
 protected:
  void SetUp() override { FillTextTable(); }
};

TEST_F(ReportInBrowser, KnownTournamentReplaysAndStaysInert) {
  TempFolder folder;
  // Cy's author line tries to end the page's script and run its own.
  const auto hostile = [](const std::string& text) { return Replaced(text, "Cy", Hostile); };
  folder.Write("COMPETITORS.CSV", hostile(testing::KnownCompetitorsAfter));
  folder.Write("GAMES.LOG", hostile(testing::KnownGamesLog));
  folder.Write("MOVES.LOG", testing::KnownMovesLog);
  folder.Write("RESULTS.CSV", hostile(testing::KnownResults));
  const std::string report = DefaultReportFile(folder.Path());
  WriteReport(folder.Path(), report);

  // Game 1 ends in the bottom row's four, game 3 in a diagonal of five, game 4 in a draw
  // on a full board, game 5 in a time-out.
  std::vector<std::string> command = {"python3", REPORT_BROWSER_SCRIPT, report, folder.Path(),
                                      "1,3,4,5"};
  // Where the docs' picture is made: ZOLVA_REPORT_SCREENSHOT=docs/images/report.png.
  if (const char* shot = std::getenv("ZOLVA_REPORT_SCREENSHOT")) {
    command.push_back("--screenshot");
    command.push_back(shot);
  }
  const CommandResult result = RunCommand(command);
  if (result.ExitCode == Skipped) GTEST_SKIP() << result.Out;
  if (result.ExitCode == 127 || result.Err.find("No such file") != std::string::npos)
    GTEST_SKIP() << "python3 is missing: " << result.Err;
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
}

// Without MOVES.LOG there is no board; the rest of the page works all the same.
TEST_F(ReportInBrowser, PageWithoutReplaysOpensCleanly) {
  TempFolder folder;
  folder.Write("COMPETITORS.CSV", Replaced(testing::KnownCompetitorsAfter, "Cy", Hostile));
  folder.Write("GAMES.LOG", Replaced(testing::KnownGamesLog, "Cy", Hostile));
  folder.Write("RESULTS.CSV", Replaced(testing::KnownResults, "Cy", Hostile));
  const std::string report = DefaultReportFile(folder.Path());
  WriteReport(folder.Path(), report);
  const CommandResult result =
      RunCommand({"python3", REPORT_BROWSER_SCRIPT, report, folder.Path(), "-"});
  if (result.ExitCode == Skipped) GTEST_SKIP() << result.Out;
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
}

// A page written during a run reloads itself, and still replays what has been played.
TEST_F(ReportInBrowser, LivePageReloadsItself) {
  TempFolder folder;
  const auto firstGames = [](const std::string& log, int games) {
    std::size_t end = 2;
    for (int k = 0; k < games; ++k) end = log.find("\r\n", end) + 2;
    return log.substr(0, end);
  };
  folder.Write("COMPETITORS.CSV", testing::KnownCompetitorsBefore);
  folder.Write("GAMES.LOG", firstGames(testing::KnownGamesLog, 3));
  folder.Write("MOVES.LOG", firstGames(testing::KnownMovesLog, 3));
  const std::string report = DefaultReportFile(folder.Path());
  TReportOptions live;
  live.Live = true;
  WriteReport(folder.Path(), report, live);
  const CommandResult result =
      RunCommand({"python3", REPORT_BROWSER_SCRIPT, report, folder.Path(), "3", "--expect-reload"});
  if (result.ExitCode == Skipped) GTEST_SKIP() << result.Out;
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
}

}  // namespace
}  // namespace zolva
