// What a run and its workers say to each other: whole messages whatever pieces a pipe
// hands them in, and a clear refusal of anything else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zolva/WorkerProtocol.h"

namespace zolva {
namespace {

// Holds line ends and spaces of its own, so a reader that stopped at the end of a line instead of
// using the given length would cut it short.
const std::string Record = "Ann VS Bob - Player 1 won.\r\n1. a.exe VS b.exe: 0101010\r\n3 4 5 \r\n";

// Every reply of `stream`, fed to TakeReply cut at `cut`.
std::vector<TWorkerReply> RepliesCutAt(const std::string& stream, std::size_t cut) {
  std::vector<TWorkerReply> replies;
  std::string buffer;
  for (const std::string& piece : {stream.substr(0, cut), stream.substr(cut)}) {
    buffer += piece;
    std::string error;
    // One piece may complete several replies or none, so the buffer is drained until TakeReply
    // returns nothing. A returned reply's bytes leave the buffer, while a reply cut short stays
    // there, without an error, until the rest is appended.
    while (const std::optional<TWorkerReply> reply = TakeReply(buffer, error))
      replies.push_back(*reply);
    EXPECT_EQ(error, "");
  }
  EXPECT_EQ(buffer, "");
  return replies;
}

TEST(WorkerProtocol, AReplyCutAnywhereIsReadWhole) {
  // Four replies: begin and end of game 870, then begin and end of game 1 with code 130 and no
  // bytes. A cut at 0 or at the full size hands over an empty piece, which must change nothing.
  const std::string stream = BeginBytes(870) + EndBytes(870, 0, Record) + BeginBytes(1) +
                             EndBytes(1, 130, "");
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::vector<TWorkerReply> replies = RepliesCutAt(stream, cut);
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_FALSE(replies[0].End);
    EXPECT_EQ(replies[0].Number, 870);
    EXPECT_TRUE(replies[1].End);
    EXPECT_EQ(replies[1].Code, 0);
    EXPECT_EQ(replies[1].Bytes, Record);
    EXPECT_EQ(replies[3].Number, 1);
    EXPECT_EQ(replies[3].Code, 130);
    EXPECT_EQ(replies[3].Bytes, "");
  }
}

TEST(WorkerProtocol, ARequestCutAnywhereIsReadWhole) {
  // A path holds any byte but NUL: new lines and spaces too.
  const TGameRequest sent{12, "/tmp/a b/x\r\n.exe", "/tmp/a b/y.exe", "", {}};
  // The second request follows at once and carries a moves path and two programs ahead, so a
  // miscounted field in the first would spoil the second.
  const std::string stream =
      RequestBytes(sent) + RequestBytes({13, "p", "q", "/m/13.moves", {"/n/r.exe", "/n/s\n"}});
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::string buffer;
    std::vector<TGameRequest> got;
    for (const std::string& piece : {stream.substr(0, cut), stream.substr(cut)}) {
      buffer += piece;
      std::string error;
      while (const std::optional<TGameRequest> request = TakeRequest(buffer, error))
        got.push_back(*request);
      EXPECT_EQ(error, "");
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Number, 12);
    EXPECT_EQ(got[0].First, sent.First);
    EXPECT_EQ(got[0].Second, sent.Second);
    EXPECT_EQ(got[0].Moves, "");
    EXPECT_TRUE(got[0].Ahead.empty());
    EXPECT_EQ(got[1].Moves, "/m/13.moves");
    EXPECT_EQ(got[1].Ahead, (std::vector<std::string>{"/n/r.exe", "/n/s\n"}));
  }
}

struct BadCase {
  const char* Name;
  std::string Bytes;
  bool Refused;  // else it waits for more
};

TEST(WorkerProtocol, RepliesThatAreNoneAreRefused) {
  // A game number has at most four digits, so 9999 is taken and 10000 refused. A length at the
  // limit waits for its bytes; one more is refused on the header alone. Without a line end, 64
  // bytes may still become a header, 65 cannot.
  const BadCase cases[] = {
      {"Words", "hello\n", true},
      {"EndWithoutLength", "end 1 0\n", true},
      {"LeadingZero", "begin 01\n", true},
      {"GameZero", "begin 0\n", true},
      {"NegativeLength", "end 1 0 -1\n", true},
      {"BeginWithMore", "begin 1 2\n", true},
      {"FourDigitGame", "begin 9999\n", false},
      {"FiveDigitGame", "begin 10000\n", true},
      {"LengthAtTheLimit", "end 1 0 " + std::to_string(WorkerReplyLimit) + "\n", false},
      {"LengthPastTheLimit", "end 1 0 " + std::to_string(WorkerReplyLimit + 1) + "\n", true},
      {"HeaderNotYetEnded", std::string(64, 'e'), false},
      {"HeaderTooLongToBeOne", std::string(65, 'e'), true},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string buffer = c.Bytes, error;
    const std::optional<TWorkerReply> reply = TakeReply(buffer, error);
    EXPECT_EQ(!error.empty(), c.Refused) << error;
    // A whole begin is taken; the rest waits for more or is refused.
    EXPECT_EQ(reply.has_value(), !c.Refused && c.Bytes.rfind("begin", 0) == 0);
  }
}

TEST(WorkerProtocol, RequestsThatAreNoneAreRefused) {
  // Lengths are given because the literals contain NUL bytes, at which a plain char pointer would
  // end. Each field ends in NUL: number, first, second, moves, count of programs ahead, then that
  // many programs, at most two. That makes up to five paths, hence 5 * 4096 in the bound. One
  // literal is split so that \0 before the digit 2 is not read as the octal escape \02.
  const BadCase cases[] = {
      {"NoNumber", std::string("\0a\0b\0\0", 6), true},
      {"GameZero", std::string("0\0a\0b\0\0", 7), true},
      {"NoSecondProgram", std::string("1\0a\0\0\0", 6), true},
      {"NotYetWhole", std::string("1\0a\0b\0", 6), false},
      {"NoCountOfProgramsAhead", std::string("1\0a\0b\0\0\0", 8), true},
      {"TwoProgramsAheadNotYetWhole", std::string("1\0a\0b\0\0" "2\0c\0", 11), false},
      {"ThreeProgramsAhead", std::string("1\0a\0b\0\0" "3\0", 9), true},
      {"LongerThanAnyPath", std::string(5 * 4096 + 17, 'a'), true},
      {"AsLongAsAPathAllows", std::string(5 * 4096 + 16, 'a'), false},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string buffer = c.Bytes, error;
    EXPECT_FALSE(TakeRequest(buffer, error).has_value());
    EXPECT_EQ(!error.empty(), c.Refused) << error;
  }
}

}  // namespace
}  // namespace zolva
