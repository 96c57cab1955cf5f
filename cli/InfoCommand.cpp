#include <filesystem>
#include <iostream>

#include "BoardInput.h"
#include "Command.h"
#include "TournamentReport.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva::cli {
namespace {

std::string WhyNoAuthor(const TZolvaApp& runner) {
  if (runner.TimedOut) return "The program did not exit within 3000 ms and was terminated.";
  if (runner.StartFailed) return LangText(35);
  // A link, a FIFO or a directory at the answer's name is no answer file.
  std::error_code error;
  const auto answer = std::filesystem::symlink_status(runner.ProgramDir + AnswerFileName, error);
  if (!error && std::filesystem::exists(answer) && !std::filesystem::is_regular_file(answer))
    return LangText(38);
  return LangText(37);
}

}  // namespace

Command InfoCommand() {
  return {"info",
          "PROGRAM",
          "Asks PROGRAM for its author (the info query) and prints the author line.\n"
          "Exits 1 with the reason on standard error when no answer comes.",
          1,
          1,
          [](const std::vector<std::string>& args, Streams& io) {
            TZolvaApp runner(AbsoluteProgramPath(args[0]));
            if (runner.ProgramPath.empty()) {
              io.Err << "zolvaref: " << args[0] << ": no such program file\n";
              return ExitFailed;
            }
            try {
              if (!runner.QueryAuthor()) {
                io.Err << "zolvaref: " << WhyNoAuthor(runner) << '\n';
                PrintStartRefusal(io, runner);
                return ExitFailed;
              }
            } catch (const TInOutError& error) {
              io.Err << FileErrorLine(error) << '\n';
              return ExitFailed;
            }
            // The author line comes from the program: no control byte reaches the terminal.
            io.Out << Printable(runner.Author) << '\n';
            return ExitOk;
          }};
}

}  // namespace zolva::cli
