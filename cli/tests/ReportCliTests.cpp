/*
 * Runs the command line against temporary folders and checks its exit code, its output and the
 * HTML page it leaves behind. One test feeds `report` a table of folders and arguments, with
 * finished or cut-short runs built from known logs. The others run `tournament`: in the background
 * to watch the page change while games are played, resumed from partial logs, and with a missing
 * option value. Page checks look for fragments of text, so the wording and the embedded state in
 * the page are part of what is tested.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BackgroundZolvaref.h"
#include "CommandRun.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "ZolvarefRun.h"

namespace {

using zolva::testing::BackgroundZolvaref;
using zolva::testing::CommandResult;
using zolva::testing::TempFolder;
using zolva::testing::Zolva;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Polls until `ready` holds; the test fails on its own if it never does.
bool WaitUntil(const std::function<bool()>& ready) {
  // The steady clock keeps the limit right even if the system time is changed during the wait.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The condition is tested before the deadline, so one that already holds returns at once without
  // sleeping.
  while (!ready()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Cuts a log after the given number of games, taking one CRLF-ended line per game. The search
// starts at offset 2, so a line break at the very start is kept but not counted: for
// "\r\nA\r\nB\r\n" and 1 game, the break after A is found at 3, `end` becomes 5 and "\r\nA\r\n" is
// returned. The log must hold at least `games` such lines, because the result of `find` is used
// without checking for npos.
std::string FirstGames(const std::string& log, int games) {
  std::size_t end = 2;
  for (int k = 0; k < games; ++k) end = log.find("\r\n", end) + 2;
  return log.substr(0, end);
}

void AddKnownContestants(TempFolder& folder) {
  for (const auto& c : zolva::testing::KnownContestants) folder.AddContestant(c.FileName, c.Author);
}

// One row of the `report` table: how to fill the folder, what to run, and what must come out.
struct ReportCase {
  const char* Name;
  std::function<void(TempFolder&)> Fill;
  std::vector<std::string> Args;  // "@" starts the folder's path
  int Exit;
  // An empty part matches whatever was printed, since searching for an empty string succeeds.
  std::string OutPart;
  // Stricter than OutPart: when this is empty, the error output must be empty too.
  std::string ErrPart;
  const char* Written;  // the page's file in the folder, or nullptr for none at all
  std::string PagePart;
};

TEST(ZolvarefReport, WritesThePageOrSaysWhyNot) {
  const auto finished = [](TempFolder& f) {
    f.Write("COMPETITORS.CSV", zolva::testing::KnownCompetitorsAfter);
    f.Write("GAMES.LOG", zolva::testing::KnownGamesLog);
    f.Write("MOVES.LOG", zolva::testing::KnownMovesLog);
    f.Write("RESULTS.CSV", zolva::testing::KnownResults);
  };
  const auto none = [](TempFolder&) {};
  const ReportCase cases[] = {
      {"Finished",
       finished,
       {"report", "@"},
       0,
       "Report written to ",
       "",
       "REPORT.HTML",
       "Finished: all 6 games played"},
      {"ToAFileOfItsOwn",
       finished,
       {"report", "@", "-o", "@page.html"},
       0,
       "page.html\n",
       "",
       "page.html",
       "Finished: all 6 games played"},
      {"Interrupted",
       [](TempFolder& f) {
         f.Write("COMPETITORS.CSV", zolva::testing::KnownCompetitorsBefore);
         // Both logs stop after the same 2 games, so the page must name game 3 as the one where
         // the run broke off.
         f.Write("GAMES.LOG", FirstGames(zolva::testing::KnownGamesLog, 2));
         f.Write("MOVES.LOG", FirstGames(zolva::testing::KnownMovesLog, 2));
       },
       {"report", "@"},
       0,
       "Report written to ",
       "",
       "REPORT.HTML",
       "Interrupted at game 3 of 6 (2 played)"},
      {"WithoutMovesLog",
       [&](TempFolder& f) {
         finished(f);
         std::filesystem::remove(f.File("MOVES.LOG"));
       },
       {"report", "@"},
       0,
       "Report written to ",
       "",
       "REPORT.HTML",
       "The folder has no MOVES.LOG, so the games cannot be replayed"},
      {"EmptyFolder",
       none,
       {"report", "@"},
       1,
       "",
       "zolvaref: no report: there is no run to report on: the folder has no COMPETITORS.CSV\n",
       nullptr,
       ""},
      {"LoadedButNeverStarted",
       [](TempFolder& f) { f.Write("COMPETITORS.CSV", zolva::testing::KnownCompetitorsBefore); },
       {"report", "@"},
       1,
       "",
       "the folder has no GAMES.LOG (no tournament was started)",
       nullptr,
       ""},
      {"FileInAMissingFolder",
       finished,
       {"report", "@", "-o", "@missing/page.html"},
       1,
       "",
       "zolvaref: file error: ",
       nullptr,
       ""},
      {"MissingFolder", none, {"report", "@missing"}, 2, "", "is not a folder", nullptr, ""},
      {"NoFolder", none, {"report"}, 2, "", "wrong number of arguments", nullptr, ""},
      {"OutputWithoutFile", finished, {"report", "@", "-o"}, 2, "", "-o needs a FILE", nullptr, ""},
      {"UnknownOption",
       finished,
       {"report", "--fast", "@"},
       2,
       "",
       "unknown option '--fast'",
       nullptr,
       ""},
      {"TwoFolders", finished, {"report", "@", "@"}, 2, "", "more than one FOLDER", nullptr, ""},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    c.Fill(folder);
    // Counted after Fill and before the command, so that only entries made by the command show up
    // as a difference.
    const auto before = std::distance(std::filesystem::directory_iterator(folder.Path()),
                                      std::filesystem::directory_iterator());
    std::vector<std::string> args;
    // The "@" is replaced by plain concatenation, so "@page.html" lands inside the folder only if
    // Path() ends in a separator.
    for (const std::string& arg : c.Args)
      args.push_back(arg.rfind("@", 0) == 0 ? folder.Path() + arg.substr(1) : arg);
    const CommandResult result = Zolva(args);
    EXPECT_EQ(result.ExitCode, c.Exit) << result.Err;
    EXPECT_TRUE(Has(result.Out, c.OutPart)) << result.Out;
    EXPECT_TRUE(c.ErrPart.empty() ? result.Err.empty() : Has(result.Err, c.ErrPart)) << result.Err;
    const auto after = std::distance(std::filesystem::directory_iterator(folder.Path()),
                                     std::filesystem::directory_iterator());
    // A successful report adds exactly one entry, and a refused one must not leave a partial page
    // or other file behind.
    EXPECT_EQ(after, before + (c.Written ? 1 : 0));
    if (c.Written) {
      EXPECT_TRUE(Has(folder.Read(c.Written), c.PagePart));
    }
  }
}

// A run with --report keeps its page: live while the games go on, and no longer live once
// the run has ended, by finishing or by Ctrl-C.
TEST(ZolvarefReport, TournamentKeepsItsPageDuringTheRun) {
  struct Case {
    const char* Name;
    std::vector<std::string> Options;
    // Looked at only when Options is empty, so a case that interrupts must not have options.
    bool Interrupt;
    // 130 is the shell convention for ending by Ctrl-C: 128 plus SIGINT's number, 2.
    int Exit;
    const char* End;
  } cases[] = {
      {"OneAtATime", {}, false, 0, "Finished: all 6 games played"},
      // Game 5 is abandoned, or logged when its time-out ends as the signal comes.
      {"StoppedByCtrlC", {}, true, 130, "data-state=\"interrupted\">Interrupted at game "},
      {"GamesAtOnce", {"--jobs", "2"}, false, 0, "Finished: all 6 games played"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The page goes to a second folder, which lets the last check show that the default
    // REPORT.HTML is not written beside the logs as well.
    TempFolder folder, io;
    AddKnownContestants(folder);
    const std::string page = io.File("live.html");
    std::vector<std::string> args = {"tournament", "--report", page};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    args.push_back(folder.Path());
    BackgroundZolvaref run(args, io);
    // Cases with options are judged by their final page alone; the others are also observed while
    // game 5 is running.
    if (!c.Options.empty()) {
      EXPECT_EQ(run.Wait(), c.Exit);
    } else {
      // Game 5's contestant takes the whole time limit: the page says so meanwhile.
      EXPECT_TRUE(WaitUntil(
          [&] { return Has(io.Read("live.html"), "In progress: game 5 of 6 is being played"); }));
      EXPECT_TRUE(Has(io.Read("live.html"), "\"live\":true"));
      // Sent only after the page has shown game 5, so the signal arrives in the middle of a run
      // with games already logged.
      if (c.Interrupt) run.Signal(SIGINT);
      EXPECT_EQ(run.Wait(), c.Exit);
    }
    // Read only after Wait has returned, when the process can no longer rewrite the page.
    const std::string last = io.Read("live.html");
    EXPECT_TRUE(Has(last, c.End)) << io.Read("err");
    EXPECT_TRUE(Has(last, "\"live\":false"));
    EXPECT_FALSE(folder.Exists("REPORT.HTML"));
  }
}

// Starts from 3 logged games and resumes, so the page must join the games read from the logs with
// those played now: the total has to be 6, and the entry for game 6 can come only from the resumed
// part.
TEST(ZolvarefReport, ResumedRunReportsEveryGame) {
  TempFolder folder, io;
  AddKnownContestants(folder);
  folder.Write("COMPETITORS.CSV", zolva::testing::KnownCompetitorsBefore);
  folder.Write("GAMES.LOG", FirstGames(zolva::testing::KnownGamesLog, 3));
  folder.Write("MOVES.LOG", FirstGames(zolva::testing::KnownMovesLog, 3));
  const CommandResult result =
      Zolva({"tournament", "--resume", "--report", io.File("page.html"), folder.Path()});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  const std::string page = io.Read("page.html");
  EXPECT_TRUE(Has(page, "Finished: all 6 games played"));
  EXPECT_TRUE(Has(page, "<li id=\"g6\">"));
}

TEST(ZolvarefReport, TournamentRefusesAReportWithoutFile) {
  TempFolder folder;
  // The option stands last, after the folder, so no argument is left that could be taken as its
  // FILE.
  const CommandResult result = Zolva({"tournament", folder.Path(), "--report"});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_TRUE(Has(result.Err, "--report needs a FILE")) << result.Err;
}

}  // namespace
