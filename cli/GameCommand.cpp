#ifndef _WIN32
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "BoardInput.h"
#include "Command.h"
#include "SandboxedOnly.h"
#include "StopRequest.h"
#include "TournamentReport.h"
#include "zolva/ContestantFolder.h"
#include "zolva/CpuAffinity.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/GameRecord.h"
#include "zolva/Match.h"
#include "zolva/ParallelGames.h"
#include "zolva/QuestionFile.h"
#include "zolva/Resume.h"
#include "zolva/Sandbox.h"
#include "zolva/TextFile.h"
#include "zolva/WorkerFolder.h"
#include "zolva/WorkerProtocol.h"

namespace zolva::cli {
namespace {

struct GameOptions {
  std::optional<int> Number;
  std::string Record;
  std::string Times;
  bool Copy = true;
  std::optional<int> Cpu;
  std::vector<std::string> Programs;
  bool Serve = false;  // plays the games its parent asks for on standard input
  bool Shared = false;  // ... in the contestants' folder itself, beside other workers
  std::string Moves;   // the file each move's column is appended to; empty for none
  std::vector<std::string> Ahead;  // programs of the next game, got ready during this one
  std::vector<std::string> Prepare;  // with Serve: programs got ready before the first game
};

// The length and digit tests come before std::stoi, which would throw its own exceptions on an
// empty, overlong or non-numeric text. Refusing a leading zero also rules out 0 itself: "7"
// passes, "07" and "0" do not.
int ParseNumber(const std::string& text) {
  if (text.empty() || text.size() > 4 ||
      text.find_first_not_of("0123456789") != std::string::npos || text[0] == '0' ||
      std::stoi(text) > MaxGames)
    throw UsageError{"--number must be a game number from 1 to " + std::to_string(MaxGames) +
                     ", not '" + text + "'"};
  return std::stoi(text);
}

// `--record -`: the record (and with `--times -` the times) on standard output.
constexpr const char* StandardOutput = "-";

GameOptions ParseOptions(const std::vector<std::string>& args) {
  GameOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
      return args[++i];
    };
    if (arg == "--number") {
      options.Number = ParseNumber(value());
    } else if (arg == "--record") {
      options.Record = value();
    } else if (arg == "--times") {
      options.Times = value();
    } else if (arg == "--no-copy") {
      options.Copy = false;
    } else if (arg == "--serve") {
      options.Serve = true;
    } else if (arg == "--shared-folder") {
      options.Shared = true;
    } else if (arg == "--prepare") {
      options.Prepare.push_back(value());
    } else if (arg == "--cpu") {
      const std::string& text = value();
      if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{"--cpu must be a CPU number, not '" + text + "'"};
      options.Cpu = std::stoi(text);
    } else if (arg.rfind("--", 0) == 0) {
      throw UsageError{"unknown option '" + arg + "'"};
    } else {
      options.Programs.push_back(arg);
    }
  }
  if (options.Serve) {
    if (!options.Programs.empty() || options.Number || !options.Record.empty() ||
        !options.Times.empty() || !options.Copy)
      throw UsageError{"--serve takes its games on standard input: no programs, only --cpu"};
    return options;
  }
  if (options.Shared) throw UsageError{"--shared-folder goes with --serve"};
  if (!options.Prepare.empty()) throw UsageError{"--prepare goes with --serve"};
  if (options.Programs.size() != 2)
    throw UsageError{"wrong number of arguments for 'game': FIRST and SECOND"};
  if (options.Number.has_value() != !options.Record.empty())
    throw UsageError{"--number and --record go together"};
  if ((!options.Times.empty() || !options.Copy) && options.Record.empty())
    throw UsageError{"--times and --no-copy need --record"};
  if (options.Times == StandardOutput && options.Record != StandardOutput)
    throw UsageError{"--times - needs --record -"};
  // The runner changes the working directory, so relative names would soon mean another file.
  if (!options.Record.empty() && options.Record != StandardOutput)
    options.Record = AbsoluteProgramPath(options.Record);
  if (!options.Times.empty() && options.Times != StandardOutput)
    options.Times = AbsoluteProgramPath(options.Times);
  return options;
}

// A worker of `zolvaref tournament --jobs` ends with its parent: its game is then lost
// anyway, and its contestant must not run on unsupervised.
void EndWithParent() {
#ifndef _WIN32  // no workers there (see Win32ParallelGames.cpp)
  const char* parent = std::getenv(WorkerParentVariable);
  if (!parent) return;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Its descriptors (the record's pipe among them) are then closed to /proc/PID/fd of
  // other processes of the user, contestants included.
  ::prctl(PR_SET_DUMPABLE, 0);
  if (::getppid() != std::atoi(parent)) std::raise(SIGTERM);
#endif
}

// The author of `fileName` as the folder's COMPETITORS.CSV (without totals) lists it.
std::optional<std::string> ListedAuthor(const std::string& folder, const std::string& fileName) {
  // Bounded and without following links: contestants write in this folder too.
  const AnswerFile roster = ReadAnswer(folder + CompetitorsFileName, std::size_t{1} << 20);
  for (const TCompetitorsLine& line : ReadCompetitors(roster.Bytes, ListContestantEntries(folder)))
    if (line.FileName == fileName && !line.Total) return line.Author;
  return std::nullopt;
}

std::optional<std::string> AuthorOf(TZolvaApp& runner) {
  if (AskAuthor(runner) > 0) return runner.Author();
  return std::nullopt;
}

// Writes the whole file under another name first: a stopped game leaves no half record.
void WriteWhole(const std::string& path, const std::string& bytes) {
  const std::string part = path + ".part";
  RaiseIfFailed(WriteFileBytes(part, bytes, WriteMode::Replace), part);
  if (std::rename(part.c_str(), path.c_str()) != 0) RaiseIfFailed(FileStatus{errno}, path);
}

// The runners of the programs played, each made at its program's first game and kept for
// the next: with the sandbox, so are its sandbox and what it wrote in its layer, as in a
// run of one game at a time.
class Runners {
 public:
  Runners() = default;
  // The runners' launcher through `wrap`.
  explicit Runners(
      std::function<std::shared_ptr<IProcessLauncher>(std::shared_ptr<IProcessLauncher>)> wrap)
      : wrap_(std::move(wrap)) {}

  // `second` is the second side's runner where both sides play the same program.
  TZolvaApp& For(const std::string& path, bool second) {
    std::unique_ptr<TZolvaApp>& runner = runners_[{path, second}];
    if (!runner) {
      // One launcher for them all, as a run's roster has: its sandboxes share one folder of
      // layers, and what it clears of killed referees' leftovers it clears once. A program
      // playing itself has a second one for its second side, whose sandbox and layer are
      // that side's own.
      std::shared_ptr<IProcessLauncher>& launcher = second ? secondSide_[path] : launcher_;
      if (!launcher) {
        launcher = SystemProcessLauncher();
        if (wrap_) launcher = wrap_(std::move(launcher));
      }
      runner = std::make_unique<TZolvaApp>(path, launcher);
      // Each folder opened once, so the games stay in it whatever a contestant puts at
      // its path.
      std::shared_ptr<const TFolderHandle>& folder = folders_[runner->ProgramDir()];
      if (!folder) folder = std::make_shared<const TFolderHandle>(runner->ProgramDir());
      runner->SetFolder(folder);
    }
    return *runner;
  }
  // The sandboxes of these runners, where they have none yet, start side by side; each
  // runner's first query waits for its own.
  void Prepare(const std::vector<const TZolvaApp*>& runners) const {
    if (!launcher_) return;
    std::map<std::string, std::vector<std::string>> byFolder;
    for (const TZolvaApp* runner : runners) {
      TZolvaApp::TStartPlace place = runner->StartPlace();
      byFolder[place.Folder].push_back(std::move(place.File));
    }
    for (const auto& [folder, files] : byFolder) launcher_->Prepare(files, folder);
  }
  // The sandboxes of these programs, named as on a command line, for a later game: one that
  // is no program now fails at that game, not here.
  void PrepareForLater(const std::vector<std::string>& programs) {
    std::vector<const TZolvaApp*> later;
    for (const std::string& program : programs) {
      try {
        later.push_back(&For(ProgramArgument(program), false));
      } catch (const BadArgument&) {
      }
    }
    Prepare(later);
  }
  // The author line each program gave, by the path it was named by.
  std::map<std::string, std::string> Authors;

 private:
  std::function<std::shared_ptr<IProcessLauncher>(std::shared_ptr<IProcessLauncher>)> wrap_;
  std::shared_ptr<IProcessLauncher> launcher_;
  std::map<std::string, std::shared_ptr<IProcessLauncher>> secondSide_;
  std::map<std::string, std::shared_ptr<const TFolderHandle>> folders_;
  std::map<std::pair<std::string, bool>, std::unique_ptr<TZolvaApp>> runners_;
};

class OneGame {
 public:
  // With `captured`, the record and times go there instead of to standard output.
  OneGame(const GameOptions& options, Streams& io, const StopRequest& stop, Runners& runners,
          std::string* captured = nullptr)
      : options_(options), io_(io), stop_(stop), runners_(runners), captured_(captured) {}

  int Run() {
    std::vector<std::string> paths;
    for (const std::string& program : options_.Programs) paths.push_back(ProgramArgument(program));
    std::vector<std::string> played = paths;
    if (options_.Copy && !options_.Record.empty()) played = InCopies(paths);
    TZolvaApp& first = runners_.For(played[0], false);
    TZolvaApp& second = runners_.For(played[1], played[1] == played[0]);
    runners_.Prepare({&first, &second});
    RequireWritableQuestion(first);
    RequireWritableQuestion(second);
    // Once this game's own are ready (the questions' folders waited for them), so that
    // they need not share the start with the next game's.
    runners_.PrepareForLater(options_.Ahead);
    const auto abortIfUrgent = [stop = &stop_, one = &first, two = &second] {
      if (!stop->Urgent()) return;
      one->Abort();
      two->Abort();
    };
    first.ProcessMessages = abortIfUrgent;
    second.ProcessMessages = abortIfUrgent;
    std::string caption;
    if (!options_.Record.empty()) {
      const auto a = Author(paths[0], first), b = Author(paths[1], second);
      if (!a || !b) {
        io_.Err << "zolvaref: " << Printable(options_.Programs[a ? 1 : 0])
                << " did not give its author line\n";
        return ExitFailed;
      }
      caption = Versus(*a, *b);
    }
    const auto result = PlayMatch(first, second, Hooks());
    for (const TZolvaApp* runner : {&first, &second}) PrintFailureReason(io_, *runner);
    if (!result) {
      io_.Err << "zolvaref: stopped; the game was abandoned\n";
      return ExitStopped;
    }
    if (options_.Record.empty()) {
      io_.Out << Printable(result->Text) << '\n';
      return ExitOk;
    }
    const std::string gamesLine = GamesLogLine(caption, result->Text);
    const std::string record =
        gamesLine + "\r\n" +
        MovesLogLine(*options_.Number, first.ProgramName(), second.ProgramName(), result->Columns) +
        "\r\n";
    std::string times;
    for (std::uint32_t ms : result->MoveMs) times += std::to_string(ms) + " ";
    times += "\r\n";
    if (captured_) {
      *captured_ = record + (options_.Times.empty() ? "" : times);
      return ExitOk;
    }
    if (options_.Record == StandardOutput) {
      // The bytes go to the parent alone: no file a contestant could reach on the way.
      io_.Out << record << (options_.Times.empty() ? "" : times) << std::flush;
      return io_.Out ? ExitOk : ExitFailed;
    }
    WriteWhole(options_.Record, record);
    if (!options_.Times.empty()) WriteWhole(options_.Times, times);
    io_.Out << Printable(gamesLine) << '\n';
    return ExitOk;
  }

 private:
  // Each program's folder copied once, so that games elsewhere do not share its files.
  std::vector<std::string> InCopies(const std::vector<std::string>& paths) {
    // Held in a member so that the copies last beyond this function, for as long as the game
    // object does.
    scratch_.emplace("zolvaref-game-");
    std::vector<std::string> copies;
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
      const TProgramPathParts parts = SplitProgramPath(path);
      // Programs from the same folder share one copy: a/x and a/y become 1/x and 1/y, whereas a/x
      // and b/y become 1/x and 2/y.
      std::size_t index = 0;
      while (index < folders.size() && folders[index] != parts.Dir) ++index;
      if (index == folders.size()) {
        folders.push_back(parts.Dir);
        CopyFolder(parts.Dir, scratch_->Path() + std::to_string(index + 1));
      }
      copies.push_back(scratch_->Path() + std::to_string(index + 1) + "/" + parts.Name);
    }
    return copies;
  }

  std::optional<std::string> Author(const std::string& original, TZolvaApp& runner) {
    if (const auto known = runners_.Authors.find(original); known != runners_.Authors.end())
      return known->second;
    const TProgramPathParts parts = SplitProgramPath(original);
    std::optional<std::string> author = ListedAuthor(parts.Dir, parts.Name);
    if (!author) author = AuthorOf(runner);
    if (author) runners_.Authors[original] = *author;
    return author;
  }

  TMatchHooks Hooks() {
    TMatchHooks hooks;
    hooks.Terminated = [this] { return stop_.Requested(); };
    if (!options_.Record.empty()) {
      // A worker shows its parent each move as it is made; only the showing needs it, so a
      // failed write costs the game nothing.
      if (!options_.Moves.empty()) {
        movesFile_ = options_.Moves;
        WriteFileBytes(movesFile_, "", WriteMode::Replace);
        hooks.ShowBoard = [this](const TBoard& board) {
          if (board != previous_) {
            const char column = static_cast<char>('0' + MoveColumn(previous_, board));
            WriteFileBytes(movesFile_, std::string_view(&column, 1), WriteMode::Append);
            previous_ = board;
          }
          return EvaluateBoard(board).Outcome;
        };
      }
      return hooks;
    }
    hooks.ShowBoard = [this](const TBoard& board) {
      if (board != previous_) {
        ++moves_;
        io_.Out << "Move " << moves_ << ": player " << (moves_ % 2 == 1 ? 1 : 2) << ", column "
                << MoveColumn(previous_, board) << '\n'
                << BoardRowsText(board) << '\n'
                << std::flush;
        previous_ = board;
      }
      return EvaluateBoard(board).Outcome;
    };
    return hooks;
  }

  const GameOptions& options_;
  Streams& io_;
  const StopRequest& stop_;
  Runners& runners_;
  std::string* captured_;
  std::optional<TScratchFolder> scratch_;
  TBoard previous_;
  int moves_ = 0;
  std::string movesFile_;
};

// One game, its file errors said on standard error.
int PlayGuarded(const GameOptions& options, Streams& io, const StopRequest& stop,
                Runners& runners, std::string* captured = nullptr) {
  try {
    OneGame game(options, io, stop, runners, captured);
    return game.Run();
  } catch (const TInOutError& error) {
    io.Err << FileErrorLine(error) << '\n';
  } catch (const std::filesystem::filesystem_error& error) {
    io.Err << "zolvaref: cannot copy the programs' folder: " << Printable(error.what()) << '\n';
  }
  return ExitFailed;
}

// The next request on standard input; nullopt at its end, or after a request that is none
// (said on standard error).
std::optional<TGameRequest> NextRequest(std::string& buffer, Streams& io) {
  for (;;) {
    std::string error;
    std::optional<TGameRequest> request = TakeRequest(buffer, error);
    if (!error.empty()) {
      io.Err << "zolvaref: " << error << '\n';
      return std::nullopt;
    }
    if (request) return request;
    char chunk[4096];
    const ssize_t got = ::read(0, chunk, sizeof chunk);
    // A stop request that comes between games interrupts the wait and is counted.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

// A worker of `zolvaref tournament --jobs`: the games its parent asks for, one after
// another, with the runners kept from game to game. A stop request counts for the
// worker's whole life, as for a run: its parent asks for no game after one.
int ServeGames(Streams& io, bool shared, const std::vector<std::string>& prepare) {
  const StopRequest stop;
  Runners runners;
  if (shared) {
    // A worker beside others in the contestants' folder never runs one unsandboxed: it
    // ends, its runners (and their sandboxes and layers) going first.
    if (!SandboxSettingsFromEnvironment().Enabled) return WorkerSandboxLost;
    SetSandboxFailureNotice([&io](const std::string& line) {
      io.Err << "zolvaref: " << Printable(line) << std::endl;
      throw SandboxLost{};
    });
    runners = Runners([](std::shared_ptr<IProcessLauncher> inner) {
      return std::make_shared<SandboxedOnly>(std::move(inner));
    });
  }
  // Started while the run still enrols its contestants: their sandboxes start meanwhile.
  try {
    runners.PrepareForLater(prepare);
  } catch (const SandboxLost&) {
    return WorkerSandboxLost;
  }
  std::string buffer;
  while (const std::optional<TGameRequest> request = NextRequest(buffer, io)) {
    io.Out << BeginBytes(request->Number) << std::flush;
    GameOptions game;
    game.Number = request->Number;
    game.Record = StandardOutput;
    game.Times = StandardOutput;
    game.Copy = false;
    game.Programs = {request->First, request->Second};
    game.Moves = request->Moves;
    game.Ahead = request->Ahead;
    std::string captured;
    int code = ExitFailed;
    try {
      code = PlayGuarded(game, io, stop, runners, &captured);
    } catch (const SandboxLost&) {
      return WorkerSandboxLost;
    } catch (const BadArgument& bad) {
      io.Err << "zolvaref: " << Printable(bad.Message) << '\n';
      code = ExitUsage;
    }
    io.Out << EndBytes(request->Number, code, code == ExitOk ? captured : std::string())
           << std::flush;
    if (!io.Out) return ExitFailed;
  }
  return ExitOk;
}

int PlayOneGame(const std::vector<std::string>& args, Streams& io) {
  const GameOptions options = ParseOptions(args);
  EndWithParent();
  // Before any contestant starts: they inherit the CPU, and so does all they start.
  if (options.Cpu) {
    const std::string why = PinToCpu(*options.Cpu);
    if (!why.empty()) {
      io.Err << "zolvaref: --cpu " << *options.Cpu << ": " << why << '\n';
      return ExitFailed;
    }
  }
  if (options.Serve) return ServeGames(io, options.Shared, options.Prepare);
  const StopRequest stop;
  Runners runners;
  return PlayGuarded(options, io, stop, runners);
}

}  // namespace

Command GameCommand() {
  return {"game",
          "[--number K --record FILE [--times FILE] [--no-copy]] [--cpu C] FIRST SECOND | --serve [--shared-folder] [--prepare PROGRAM]...",
          "Plays one game between two programs, FIRST as player 1. Prints the board after\n"
          "each move, then the result as GAMES.LOG words it: \"Player 1 won.\", \"Draw.\"\n"
          "or \"Player 2 lost: \" and the reason. Ctrl-C abandons the game (exit 130).\n"
          "With --number K --record FILE it plays game K of a schedule in a temporary copy\n"
          "of the programs' folder (so that many games can run at once) and writes the\n"
          "game's GAMES.LOG line and MOVES.LOG line to FILE, for 'zolvaref collect'. The\n"
          "author lines come from COMPETITORS.CSV beside the programs, else from the\n"
          "programs. --times FILE also writes the move times in milliseconds; --no-copy\n"
          "plays in the programs' own folder. --cpu C runs the game, both programs and\n"
          "everything they start on CPU C alone. FILE '-' is standard output: the record's\n"
          "two lines, then the times line, and nothing else. --serve is how 'zolvaref\n"
          "tournament --jobs' starts its workers: it plays the games its parent asks for\n"
          "on standard input, one after another; with --shared-folder, in the programs'\n"
          "own folder, each program only in its sandbox; each --prepare PROGRAM's sandbox\n"
          "starts before the first game.",
          1,
          // A worker's --prepare may name every contestant but itself.
          11 + 2 * MaxContestants,
          PlayOneGame};
}

}  // namespace zolva::cli
