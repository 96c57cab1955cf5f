/*
 * Takes a zolvaref command line from argv to an exit code, and holds the command table and the
 * helpers that commands share for paths and error lines. Main installs the notices, handles the
 * sandbox options, answers help and version requests, then looks up the first word in the table.
 * The remaining words are split at "=", searched for a help request and counted before the
 * command's Run gets them. Commands report bad input by throwing, and Main alone turns those
 * exceptions into messages and exit codes.
 */
#include <filesystem>
#include <iostream>

#include "BoardInput.h"
#include "Command.h"
#include "SandboxOptions.h"
#include "TournamentReport.h"
#include "zolva/ZolvaApp.h"
#include "zolva/Sandbox.h"
#include "zolva/Version.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"
#ifndef _WIN32
#include "zolva/WineHost.h"
#endif

namespace zolva::cli {
namespace {

std::string UsageLine(const Command& command) {
  return "zolvaref " + command.Name + (command.Arguments.empty() ? "" : " ") + command.Arguments;
}

void PrintUsage(std::ostream& out, const Command& command) {
  out << "  " << UsageLine(command) << '\n';
}

void PrintHelp(std::ostream& out) {
  // The usage lines in the usual "Usage: / or:" form, which help2man turns into the
  // manual page's synopsis.
  const char* lead = "Usage: ";
  for (const Command& command : Commands()) {
    out << lead << UsageLine(command) << '\n';
    lead = "  or:  ";
  }
  out << "  or:  zolvaref --help\n  or:  zolvaref --version\n"
         "The command-line referee for Zolvadrop contestant programs.\n\nCommands:\n";
  for (const Command& command : Commands()) {
    out << '\n';
    PrintUsage(out, command);
    std::string summary = command.Summary;
    std::size_t start = 0;
    // Prints the summary line by line to indent each one: "ab\ncd" gives "ab", then start moves to
    // 3 and gives "cd". On the last line end is npos, and substr cuts the oversized length down to
    // what is left.
    while (start <= summary.size()) {
      const std::size_t end = summary.find('\n', start);
      out << "      " << summary.substr(start, end - start) << '\n';
      // Without this break, npos + 1 would wrap to 0 and the summary would print forever.
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  out << "\nExit codes: 0 success, 1 the program or the run failed, 2 bad arguments or input\n"
         "(a PROGRAM that is not there or is a folder among them, in every command).\n"
         "An option's value is the next word or follows '=': --jobs 2 or --jobs=2.\n"
         "\nOptions:\n\n"
         "  --help, -h\n"
         "      Prints this help and exits, as does 'zolvaref help'; 'zolvaref COMMAND --help'\n"
         "      prints that command's usage and options alone.\n\n"
         "  --version, -V\n"
         "      Prints the program's name and version and exits.\n\n"
      << SandboxOptionsHelp;
}

// "Usage:", the command's line, what it does and the exit codes: what
// 'zolvaref COMMAND --help' prints.
void PrintCommandHelp(std::ostream& out, const Command& command) {
  out << "Usage: " << UsageLine(command) << "\n\n" << command.Summary << "\n\n"
      << "Exit codes: 0 success, 1 the program or the run failed, 2 bad arguments or input.\n"
      << "Options take their value as the next word or after '=' (--jobs 2, --jobs=2).\n"
      << "Run 'zolvaref --help' for every command.\n";
}

// "--name=value" becomes "--name" "value", as GNU programs take it, so each command's
// parser sees one form; a "--" ends the options and is kept for the command to see.
std::vector<std::string> SplitOptionValues(const std::vector<std::string>& args) {
  std::vector<std::string> split;
  bool options = true;
  for (const std::string& arg : args) {
    if (arg == "--") options = false;
    const std::size_t equals = arg.find('=');
    // Only the first "=" splits, so "--times=a=b" becomes "--times" and "a=b", and "--times="
    // yields an empty value. Requiring a position above 2 leaves "--=x" whole, as it has no option
    // name.
    if (options && arg.rfind("--", 0) == 0 && equals != std::string::npos && equals > 2) {
      split.push_back(arg.substr(0, equals));
      split.push_back(arg.substr(equals + 1));
    } else {
      split.push_back(arg);
    }
  }
  return split;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// The pointer stays valid for the rest of the run because it points into the static table that
// Commands returns by reference.
const Command* Find(const std::string& name) {
  for (const Command& command : Commands())
    if (command.Name == name) return &command;
  return nullptr;
}

// With a null command, used when no table row is known yet, the usage lines of all commands are
// printed; otherwise just the one that was misused.
int Usage(Streams& io, const std::string& message, const Command* command) {
  io.Err << "zolvaref: " << Printable(message) << "\nUsage:\n";
  if (command) {
    PrintUsage(io.Err, *command);
  } else {
    for (const Command& each : Commands()) PrintUsage(io.Err, each);
  }
  io.Err << "Run 'zolvaref --help' for details.\n";
  return ExitUsage;
}

}  // namespace

void PrintFailureReason(Streams& io, const TZolvaApp& runner) {
  if (!runner.FailureReason().empty())
    io.Err << "zolvaref: " << Printable(runner.ProgramName()) << ": "
           << Printable(runner.FailureReason()) << '\n';
  if (!runner.LastLimit().empty())
    io.Err << "zolvaref: " << Printable(runner.ProgramName()) << ": " << runner.LastLimit()
           << '\n';
}

std::string ProgramArgument(const std::string& given) {
  const std::string path = AbsoluteProgramPath(given);
  std::error_code error;
  // The error_code overload keeps a failed lookup from throwing; a missing path comes back as a
  // status for which exists() is false. Links are followed, so a link to a folder is refused as a
  // folder. Whether the file can be executed is not checked here.
  const auto status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status))
    throw BadArgument{Printable(given) + " is a folder, not a program"};
  if (!std::filesystem::exists(status))
    throw BadArgument{Printable(given) + ": no such program file"};
  return path;
}

std::string FileErrorLine(const std::exception& error) {
  // The cast gives null for any other exception type, and the line then carries the message
  // without a file name.
  const auto* io = dynamic_cast<const TInOutError*>(&error);
  const std::string name = io && !io->FileName.empty() ? Printable(io->FileName) + ": " : "";
  return "zolvaref: file error: " + name + Printable(error.what());
}

const std::vector<Command>& Commands() {
  // Built on the first call and then shared. The order here is the order in which help and usage
  // list the commands.
  static const std::vector<Command> commands = {
      EvalCommand(),       InfoCommand(),     MoveCommand(),    GameCommand(),
      TournamentCommand(), ScheduleCommand(), CollectCommand(), CheckCommand(),
      ReportCommand()};
  return commands;
}

int Main(int argc, char** argv, Streams io) {
  FillTextTable();
#ifndef _WIN32
  // Preparing Wine for a first Windows program takes seconds; say why nothing happens.
  SetWinePreparationNotice([&err = io.Err](const std::string& text) {
    if (!text.empty()) err << text << std::endl;
  });
#endif
#ifndef _WIN32
  // The capture binds the stream itself, not the by-value io parameter, so the stream must outlive
  // any later call of this notice. endl flushes, so the line shows at once.
  SetSandboxFailureNotice([&err = io.Err](const std::string& line) {
    err << "zolvaref: " << Printable(line) << std::endl;
  });
#endif
  std::vector<std::string> words(argv + 1, argv + argc);
  // Comes before the words are counted or looked up, and before a command can start a contestant.
  if (const std::string error = TakeSandboxOptions(words); !error.empty())
    return Usage(io, error, nullptr);
  if (words.empty()) return Usage(io, "no command given", nullptr);
  if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    PrintHelp(io.Out);
    return ExitOk;
  }
  if (words[0] == "--version" || words[0] == "-V") {
    io.Out << VersionLine("zolvaref") << '\n';
    return ExitOk;
  }
  const Command* command = Find(words[0]);
  if (!command) return Usage(io, "unknown command '" + words[0] + "'", nullptr);
  const std::vector<std::string> args = SplitOptionValues({words.begin() + 1, words.end()});
  // Tested before the argument count, so "game --help" prints help instead of a complaint about
  // missing arguments.
  if (AsksForHelp(args)) {
    PrintCommandHelp(io.Out, *command);
    return ExitOk;
  }
  // The limits apply to the split form: "game --cpu=3 A B" counts as four arguments, not three.
  if (args.size() < command->MinArgs || args.size() > command->MaxArgs)
    return Usage(io, "wrong number of arguments for '" + command->Name + "'", command);
  // Said once, before the first contestant runs, by the commands that run any.
  if (command->Name != "eval" && command->Name != "collect" && command->Name != "schedule")
    if (const std::string notice = SandboxNoticeOnce(); !notice.empty())
      io.Err << Printable(notice) << '\n';
  // The handler order matters: TInOutError and bad_alloc derive from std::exception, so the
  // general handler must come last or it would take them. UsageError and BadArgument do not derive
  // from it and need handlers of their own; both exit with 2, but only the first prints the
  // command's usage.
  try {
    return command->Run(args, io);
  } catch (const UsageError& error) {
    return Usage(io, error.Message, command);
  } catch (const BadArgument& error) {
    io.Err << "zolvaref: " << Printable(error.Message) << '\n';
    return ExitUsage;
  } catch (const TInOutError& error) {
    io.Err << FileErrorLine(error) << '\n';
    return ExitFailed;
  } catch (const std::bad_alloc&) {
    io.Err << "zolvaref: out of memory\n";
    return ExitFailed;
  } catch (const std::exception& error) {
    io.Err << "zolvaref: " << Printable(error.what()) << '\n';
    return ExitFailed;
  }
}

}  // namespace zolva::cli
