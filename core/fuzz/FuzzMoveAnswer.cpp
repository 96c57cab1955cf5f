// The move answer as the runner reads it: ZOLVA.VAL after a move query, through the
// legality check. The first byte picks a position of a real game (the side to move asks);
// the rest is the answer. Rules: an accepted answer is one legal drop of the mover, a
// refused one leaves a failure text of the runner, the one follows from the other, and the
// excerpt that `zolvaref check` shows of it is fit for a terminal.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "zolva/AnswerExcerpt.h"
#include "zolva/ExchangeFiles.h"

namespace zolva::fuzz {
namespace {

struct Position {
  TBoard Board;
  std::uint8_t Player;
};

// Every position of games a tournament of the test contestants played, the full board of
// its draw included.
std::vector<Position> RealPositions() {
  const char* games[] = {"152404123",
                         "10210113333531",
                         "1421145342000040401151222233",
                         "102111534305014341025025203324325445",
                         "1421440352",
                         "152444025"};
  std::vector<Position> positions;
  for (const std::string columns : games) {
    Position position{TBoard{}, 1};
    positions.push_back(position);
    for (const char c : columns) {
      position.Board[DropCell(position.Board, c - '0')] = position.Player;
      position.Player = 3 - position.Player;
      positions.push_back(position);
    }
  }
  return positions;
}

struct Fixture {
  std::vector<Position> Positions = RealPositions();
  std::shared_ptr<AnswerLauncher> Launcher = std::make_shared<AnswerLauncher>();
  std::string Answer;
  TZolvaApp Runner{Launcher};
  Fixture() {
    FillTextTable();
    Launcher->Answer = [this](const std::string&) { return Answer; };
    Runner.SetProgram(ProgramFile("program.exe"));
  }
};

}  // namespace
}  // namespace zolva::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolva;
  using namespace zolva::fuzz;
  static Fixture fixture;
  if (size == 0) return 0;
  const Position& position = fixture.Positions[data[0] % fixture.Positions.size()];
  fixture.Answer.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool accepted = fixture.Runner.MakeMove(position.Player, position.Board);
  const bool oneDrop = IsOneDrop(position.Board, fixture.Runner.ResultBoard(), position.Player);
  if (accepted) {
    Require(oneDrop, "an accepted move is one legal drop", fixture.Answer);
    Require(fixture.Runner.LastError().empty(), "an accepted move leaves no failure text");
  } else {
    Require(IsMoveFailureText(fixture.Runner.LastError()), "a refused move leaves a failure text",
            fixture.Runner.LastError());
    Require(!IsOneDrop(position.Board, ReadMoveAnswer(fixture.Answer), position.Player),
            "an answer that reads as one legal drop is accepted", fixture.Answer);
  }
  for (const std::string& line : AnswerExcerpt(fixture.Answer))
    RequireShowable(line, "an answer excerpt");
  return 0;
}
