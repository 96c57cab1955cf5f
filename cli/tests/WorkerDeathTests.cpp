// The workers of games at once failing as a worker process can, between games and in
// one, and reading their replies in pieces: the run still gives the files of a run of one
// game at a time, or stops naming the game it lost, and a resume then gives those files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <iostream>
#include <optional>
#include <string>

#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/RunSession.h"
#include "zolva/Sandbox.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

struct Session {
  TRoster Roster;
  TResultsTable Table;
  TTournament Tournament{Roster, Table};
  TRunSession Run{Roster, Table, Tournament};
};

struct FailingWorkerCase {
  const char* Name;
  const char* Mode;  // worker_proxy.cpp's
  bool Completes;    // else the run stops, naming a game it lost
  bool Sandboxed = false;  // run with the sandbox on; skipped where there is none
};

// The lines of `log` are the first ones of the known run's.
bool StartsTheKnownLog(const std::string& log, const std::string& known) {
  return known.compare(0, log.size(), log) == 0 && (log.empty() || log.back() == '\n');
}

TEST(FailingWorkers, GiveTheFilesOfARunOfOneGameAtATime) {
  FillTextTable();
  const FailingWorkerCase cases[] = {
      {"RepliesReadInPieces", "split", true},
      // A fresh worker plays the slot's next game.
      {"EachEndsAfterItsFirstGame", "after", true},
      // It had taken nothing of the game: a fresh worker plays it.
      {"EachEndsOnItsSecondRequest", "next", true},
      // The game may have been half played: the run stops and names it.
      {"EachEndsInItsSecondGame", "midgame", false},
      {"EachEndsBeforeItsFirstGame", "first", false},
      // Workers playing in the folder itself: once one has lost its sandbox, the others go
      // on there and the new ones play in copies.
      {"OneLosesItsSandboxWhileAnotherPlaysOn", "lose", true, true},
  };
  ::setenv("ZOLVA_PROXY_WORKER", ZOLVAREF_PATH, 1);
  const char* given = std::getenv("ZOLVA_SANDBOX");
  const std::optional<std::string> sandbox =
      given ? std::optional<std::string>(given) : std::nullopt;
  for (const FailingWorkerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Sandboxed) {
      if (const std::string reason = SandboxUnavailableReason(); !reason.empty()) {
        std::cout << "[  SKIPPED ] " << c.Name << ": no sandbox here: " << reason << "\n";
        continue;
      }
    }
    if (c.Sandboxed) ::setenv("ZOLVA_SANDBOX", "on", 1);
    ::setenv("ZOLVA_PROXY_MODE", c.Mode, 1);
    TempFolder folder, token;
    ::setenv("ZOLVA_PROXY_TOKEN", token.File("lost").c_str(), 1);
    for (const auto& known : testing::KnownContestants)
      folder.AddContestant(known.FileName, known.Author);
    TPlayOptions options;
    options.Jobs = 2;
    options.WorkerProgram = WORKER_PROXY_PATH;
    {
      Session session;
      ASSERT_EQ(session.Run.Load(folder.Path(), {}), TLoadResult::Loaded);
      if (c.Completes) {
        EXPECT_TRUE(session.Run.Play(nullptr, options));
      } else {
        try {
          session.Run.Play(nullptr, options);
          ADD_FAILURE() << "the run went on without its lost game";
        } catch (const TWorkerFailed& failed) {
          EXPECT_NE(std::string(failed.what()).find("ended without its record"), std::string::npos)
              << failed.what();
        }
        EXPECT_TRUE(StartsTheKnownLog(folder.Read(GamesLogFileName), testing::KnownGamesLog))
            << folder.Read(GamesLogFileName);
        EXPECT_TRUE(StartsTheKnownLog(folder.Read(MovesLogFileName), testing::KnownMovesLog))
            << folder.Read(MovesLogFileName);
        EXPECT_FALSE(folder.Exists(ResultsFileName));
        // The resume, with workers that fail at nothing.
        Session resumed;
        ASSERT_EQ(resumed.Run.Load(folder.Path(), {}), TLoadResult::Loaded);
        const TResumePlan plan = resumed.Run.PlanResume();
        options.WorkerProgram = ZOLVAREF_PATH;
        EXPECT_TRUE(resumed.Run.Play(&plan, options));
      }
    }
    EXPECT_EQ(folder.Read(GamesLogFileName), testing::KnownGamesLog);
    EXPECT_EQ(folder.Read(MovesLogFileName), testing::KnownMovesLog);
    EXPECT_EQ(folder.Read(ResultsFileName), testing::KnownResults);
    EXPECT_EQ(folder.Read(CompetitorsFileName), testing::KnownCompetitorsAfter);
    if (c.Sandboxed) {
      if (sandbox) ::setenv("ZOLVA_SANDBOX", sandbox->c_str(), 1);
      else ::unsetenv("ZOLVA_SANDBOX");
    }
  }
  ::unsetenv("ZOLVA_PROXY_MODE");
  ::unsetenv("ZOLVA_PROXY_WORKER");
  ::unsetenv("ZOLVA_PROXY_TOKEN");
}

}  // namespace
}  // namespace zolva
