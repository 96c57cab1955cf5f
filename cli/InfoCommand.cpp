#include <iostream>

#include "BoardInput.h"
#include "Command.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva::cli {
namespace {

std::string WhyNoAuthor(const TZolvaApp& runner) {
  if (runner.TimedOut) return "The program did not exit within 3000 ms and was terminated.";
  if (runner.StartFailed) return LangText(35);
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
              io.Err << "zolvaref: exchange file error: " << error.what() << '\n';
              return ExitFailed;
            }
            io.Out << runner.Author << '\n';
            return ExitOk;
          }};
}

}  // namespace zolva::cli
