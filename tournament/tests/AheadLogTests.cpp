// AHEAD.LOG: the records of games played ahead of GAMES.LOG, read back for a resume only as
// far as they are the schedule's games, each game once.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <map>
#include <string>
#include <vector>

#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/AheadLog.h"
#include "zolva/GameRecord.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::KnownContestants;

// Line k (from 1) of one of the known logs, with its CR LF.
std::string KnownLine(const std::string& log, int k) {
  // Index 0 is the line ahead of the first game, so k needs no shift. The line comes without its
  // end, which is put back here.
  return CompleteLines(log)[static_cast<std::size_t>(k)] + "\r\n";
}

// One record is three lines: the game's line, its moves and its move times. Since k counts from 1
// and game indices from 0, Record(3) is game 2.
std::string Record(int k, const std::string& times = "3 4 \r\n") {
  return KnownLine(testing::KnownGamesLog, k) + KnownLine(testing::KnownMovesLog, k) + times;
}

class AheadLog : public ::testing::Test {
 protected:
  // The schedule is built from the roster, so every contestant has to be listed first.
  void SetUp() override {
    FillTextTable();
    for (const auto& contestant : KnownContestants)
      ASSERT_TRUE(roster_.AddListed(contestant.FileName, contestant.Author));
    schedule_.Build(roster_);
  }
  TRoster roster_;
  TSchedule schedule_;
};

TEST_F(AheadLog, HoldsTheGamesItsRecordsAreFromTheFirstNotLogged) {
  struct Case {
    const char* Name;
    std::string Bytes;
    int From;
    std::vector<int> Games;  // game indices read
  };
  // Reading skips games below From but stops for good at the first record that does not fit. With
  // From 3, Record(3) is game 2 and is passed over while Record(5), game 4, is kept; after garbage
  // the same Record(5) is lost.
  const Case cases[] = {
      {"TwoGames", Record(3) + Record(5), 0, {2, 4}},
      {"OneAlreadyLogged", Record(3) + Record(5), 3, {4}},
      {"AtTheFirstNotLogged", Record(3) + Record(5), 2, {2, 4}},
      {"StopsAtARecordOfAnotherGamesLine",
       Record(3) + KnownLine(testing::KnownGamesLog, 1) + KnownLine(testing::KnownMovesLog, 4) +
           "1 \r\n" + Record(5),
       0, {2}},
      {"StopsAtGarbage", Record(3) + "garbage\r\nmore\r\nand more\r\n" + Record(5), 0, {2}},
      {"StopsAtAGameNumberPastTheSchedule",
       Record(2) + KnownLine(testing::KnownGamesLog, 1) + "7. a.exe VS b.exe: 0\r\n1 \r\n", 0,
       {1}},
      {"TheFirstOfTwoRecordsOfAGameCounts", Record(3, "7 \r\n") + Record(3, "8 \r\n"), 0, {2}},
      {"AnUnendedLastRecordIsLeftOut",
       Record(3) + KnownLine(testing::KnownGamesLog, 5) + KnownLine(testing::KnownMovesLog, 5), 0,
       {2}},
      {"Empty", "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::map<int, TGameResult> games = ReadAheadLog(roster_, schedule_, c.Bytes, c.From);
    std::vector<int> read;
    // The map yields its keys in rising order, so this checks which games were read, not the order
    // of their records.
    for (const auto& [gameIndex, result] : games) read.push_back(gameIndex);
    EXPECT_EQ(read, c.Games);
  }
  // The indices alone cannot tell which of two records won, so the times do: 7 comes from the
  // first, 8 would come from the second.
  const std::map<int, TGameResult> twice =
      ReadAheadLog(roster_, schedule_, Record(3, "7 \r\n") + Record(3, "8 \r\n"), 0);
  EXPECT_EQ(twice.at(2).MoveMs, std::vector<std::uint32_t>{7});
}

// Written record by record, the file is read back whole; it is never written through a link,
// and it goes without a trace.
TEST_F(AheadLog, IsAppendedToAndRemoved) {
  testing::TempFolder folder, elsewhere;
  EXPECT_TRUE(AppendAheadRecord(folder.Path(), Record(4)));
  EXPECT_TRUE(AppendAheadRecord(folder.Path(), Record(6)));
  EXPECT_EQ(folder.Read(AheadLogFileName), Record(4) + Record(6));
  const std::map<int, TGameResult> games =
      ReadAheadLogFile(roster_, schedule_, folder.Path(), 0);
  ASSERT_EQ(games.size(), 2u);
  // Record(4) is game 3, and its times are the default "3 4" of Record.
  EXPECT_EQ(games.at(3).Text, "Draw.");
  EXPECT_EQ(games.at(3).MoveMs, (std::vector<std::uint32_t>{3, 4}));
  RemoveAheadLog(folder.Path());
  EXPECT_FALSE(folder.Exists(AheadLogFileName));
  // A file that is not there reads as no games, not as an error.
  EXPECT_TRUE(ReadAheadLogFile(roster_, schedule_, folder.Path(), 0).empty());

#ifndef _WIN32
  elsewhere.Write("notes.txt", "the user's");
  // The name is free for the link only because RemoveAheadLog has just deleted the file.
  ASSERT_EQ(::symlink(elsewhere.File("notes.txt").c_str(), folder.File(AheadLogFileName).c_str()),
            0);
  EXPECT_FALSE(AppendAheadRecord(folder.Path(), Record(4)));
  EXPECT_EQ(elsewhere.Read("notes.txt"), "the user's");
#endif
}

}  // namespace
}  // namespace zolva
