// The author line as the runner reads it: ZOLVA.VAL after an info query, then every way the
// kit shows it. Rules: the author is the answer's first line (its CRs dropped) cut to at
// most 253 characters, and whatever the kit prints of it, alone or in a game line, is fit
// for a terminal; a text fit already is shown as it is.

#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "zolva/AnswerExcerpt.h"
#include "zolva/ExchangeFiles.h"

namespace zolva::fuzz {
namespace {

struct Fixture {
  std::shared_ptr<AnswerLauncher> Launcher = std::make_shared<AnswerLauncher>();
  std::string Answer;
  TZolvaApp Runner{Launcher};
  Fixture() {
    FillTextTable();
    Launcher->Answer = [this](const std::string&) { return Answer; };
    Runner.SetProgram(ProgramFile("program.exe"));
  }
};

// The first line up to a line feed or a Ctrl-Z, without its CRs.
std::string FirstLine(const std::string& bytes) {
  std::string line;
  for (const char c : bytes) {
    if (c == '\n' || c == EndOfFileByte) break;
    if (c != '\r') line += c;
  }
  return line;
}

void RequireShown(const std::string& text) {
  RequireShowable(MaskControlBytes(text), "a masked text");
  RequireShowable(EscapeControlBytes(text), "an escaped text");
  if (IsShowable(text)) {
    Require(MaskControlBytes(text) == text, "a showable text is shown as it is", text);
    Require(EscapeControlBytes(text).size() >= text.size(), "an escape keeps every character");
  }
}

}  // namespace
}  // namespace zolva::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolva;
  using namespace zolva::fuzz;
  static Fixture fixture;
  fixture.Answer.assign(reinterpret_cast<const char*>(data), size);
  Require(fixture.Runner.QueryAuthor(), "an info query with an answer file succeeds");
  const std::string& author = fixture.Runner.Author();
  Require(author.find_first_of("\r\n") == std::string::npos, "an author holds no line end", author);
  Require(FirstLine(fixture.Answer).compare(0, author.size(), author) == 0,
          "the author is the start of the first line", author);
  Require(CutToCharacters(author, MaxAuthorLength) == author,
          "the author has at most 253 characters", author);
  const std::string line = FirstLine(fixture.Answer);
  Require(CutToCharacters(line, MaxAuthorLength) != line || author == line,
          "a first line of at most 253 characters is the whole author", author);
  RequireShown(author);
  RequireShown(author + " VS " + author + " - Player 1 won.");
  for (const std::string& line : AnswerExcerpt(fixture.Answer)) RequireShowable(line, "an excerpt");
  return 0;
}
