// A folder's run through the session, as both front ends drive it: start, stop, the
// resume judged from the files the load found, the collect, and the current folder left
// where it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/RunSession.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

void AddKnown(TempFolder& folder) {
  for (const auto& c : testing::KnownContestants) folder.AddContestant(c.FileName, c.Author);
}

struct Session {
  TRoster Roster;
  TResultsTable Table;
  TTournament Tournament{Roster, Table};
  TRunSession Run{Roster, Table, Tournament};
};

class RunSession : public ::testing::Test {
 protected:
  void SetUp() override { FillTextTable(); }
  TempFolder folder;
};

TEST_F(RunSession, StopThenResumeGivesTheKnownFiles) {
  AddKnown(folder);
  {
    Session first;
    ASSERT_EQ(first.Run.Load(folder.Path(), {}), TLoadResult::Loaded);
    std::string why;
    // A folder where no run has begun has none to resume.
    EXPECT_FALSE(first.Run.Resumable(why));
    EXPECT_EQ(why, "");
    bool quit = false;
    first.Tournament.Hooks.GameFinished = [&](int k, const TGameResult&) { quit = k == 2; };
    first.Tournament.Hooks.Terminated = [&] { return quit; };
    EXPECT_FALSE(first.Run.Play(nullptr));
    // After the run the session knows the files it left.
    EXPECT_TRUE(first.Run.Resumable(why)) << why;
  }
  Session second;
  ASSERT_EQ(second.Run.Load(folder.Path(), {}), TLoadResult::Loaded);
  std::string why;
  ASSERT_TRUE(second.Run.Resumable(why)) << why;
  const TResumePlan plan = second.Run.PlanResume();
  EXPECT_EQ(plan.Done.size(), 3u);
  ASSERT_TRUE(second.Run.Play(&plan));
  EXPECT_EQ(folder.Read(GamesLogFileName), testing::KnownGamesLog);
  EXPECT_EQ(folder.Read(MovesLogFileName), testing::KnownMovesLog);
  EXPECT_EQ(folder.Read(CompetitorsFileName), testing::KnownCompetitorsAfter);
  // A finished run is none to resume, and the session says why.
  EXPECT_FALSE(second.Run.Resumable(why));
  EXPECT_NE(why.find("finished"), std::string::npos) << why;
}

TEST_F(RunSession, CollectPlaysNothingAndWritesTheRecordsGames) {
  AddKnown(folder);
  // The known run's logs, as records of games played elsewhere.
  std::string records;
  std::size_t games = 2, moves = 2;
  for (int k = 0; k < 6; ++k) {
    const std::size_t gamesEnd = testing::KnownGamesLog.find("\r\n", games) + 2;
    const std::size_t movesEnd = testing::KnownMovesLog.find("\r\n", moves) + 2;
    records += testing::KnownGamesLog.substr(games, gamesEnd - games) +
               testing::KnownMovesLog.substr(moves, movesEnd - moves);
    games = gamesEnd;
    moves = movesEnd;
  }
  Session session;
  ASSERT_EQ(session.Run.Load(folder.Path(), {}, false), TLoadResult::Loaded);
  // The load in a collect leaves COMPETITORS.CSV as it was: there was none.
  EXPECT_FALSE(folder.Exists(CompetitorsFileName));
  folder.Write(CompetitorsFileName, testing::KnownCompetitorsBefore);
  Session collect;
  ASSERT_EQ(collect.Run.Load(folder.Path(), {}, false), TLoadResult::Loaded);
  collect.Run.Collect({{"records", records}});
  int queried = 0;
  collect.Roster.ProcessMessages = [&] { ++queried; };
  ASSERT_TRUE(collect.Run.Play(nullptr));
  EXPECT_EQ(queried, 0);
  EXPECT_EQ(folder.Read(GamesLogFileName), testing::KnownGamesLog);
  EXPECT_EQ(folder.Read(MovesLogFileName), testing::KnownMovesLog);
  EXPECT_EQ(folder.Read(ResultsFileName), testing::KnownResults);
  // The games came from the records: the hook that played them is gone after the run.
  EXPECT_FALSE(collect.Tournament.Hooks.PlayMatch);
}

// The files are the folder's wherever the process stands, and a run leaves it standing there.
TEST_F(RunSession, ARunLeavesTheCurrentFolderAlone) {
  AddKnown(folder);
  TempFolder elsewhere;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.Path());
  const std::filesystem::path there = std::filesystem::current_path();
  Session session;
  ASSERT_EQ(session.Run.Load(folder.Path(), {}), TLoadResult::Loaded);
  EXPECT_TRUE(session.Run.Play(nullptr));
  EXPECT_EQ(std::filesystem::current_path(), there);
  EXPECT_EQ(folder.Read(GamesLogFileName), testing::KnownGamesLog);
  for (const char* name : {GamesLogFileName, MovesLogFileName, ResultsFileName,
                           CompetitorsFileName, QuestionFileName, AnswerFileName})
    EXPECT_FALSE(elsewhere.Exists(name)) << name;
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace zolva
