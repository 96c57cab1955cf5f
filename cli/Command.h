#pragma once
// The commands of zolvaref: each one a row of the command table.

#include <exception>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace zolva {
class TZolvaApp;
}

namespace zolva::cli {

// Exit codes shared by every command.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

struct Streams {
  std::istream& In;
  std::ostream& Out;
  std::ostream& Err;
};

// A command line that does not fit the command; main prints it with the usage.
struct UsageError {
  std::string Message;
};

struct Command {
  std::string Name;
  std::string Arguments;  // as shown in the usage line, e.g. "PROGRAM PLAYER"
  std::string Summary;    // one paragraph for --help
  std::size_t MinArgs;
  std::size_t MaxArgs;
  std::function<int(const std::vector<std::string>& args, Streams& io)> Run;
};

const std::vector<Command>& Commands();

// "zolvaref: file error: " and the file's name before the system's message, as printed
// for a failed file step.
std::string FileErrorLine(const std::exception& error);

// The whole program: parses argv, runs the command, returns the exit code.
int Main(int argc, char** argv, Streams io);

// An argument or input that cannot be used (a program that is not there, a board with no
// move to make): its message alone, exit 2, in every command.
struct BadArgument {
  std::string Message;
};

// The absolute path of the program `given` on the command line; BadArgument when nothing
// is there ("X: no such program file") or a folder is ("X is a folder, not a program").
std::string ProgramArgument(const std::string& given);

// The kit's reason beside a failure text, when it has one: a line on standard error,
// "zolvaref: NAME: not executable: chmod +x NAME".
void PrintFailureReason(Streams& io, const zolva::TZolvaApp& runner);


// Commands, one file each.
Command EvalCommand();
Command InfoCommand();
Command MoveCommand();
Command TournamentCommand();
Command GameCommand();
Command ScheduleCommand();
Command CollectCommand();
Command CheckCommand();
Command ReportCommand();

}  // namespace zolva::cli
