#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "Command.h"
#include "StopRequest.h"
#include "TournamentReport.h"
#include "zolva/ContestantFolder.h"
#include "zolva/Resume.h"
#include "zolva/Tournament.h"

namespace zolva::cli {
namespace {

std::string AbsoluteFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(folder, error);
  if (error || !std::filesystem::is_directory(path, error))
    throw UsageError{"FOLDER '" + folder + "' is not a folder"};
  return WithTrailingSeparator(path.lexically_normal().string());
}

struct TournamentOptions {
  bool Resume = false;
  std::string Folder;
};

TournamentOptions ParseOptions(const std::vector<std::string>& args) {
  TournamentOptions options;
  bool folderGiven = false;
  for (const std::string& arg : args) {
    if (arg == "--resume") {
      options.Resume = true;
    } else if (arg.rfind("--", 0) == 0) {
      throw UsageError{"unknown option '" + arg + "'"};
    } else if (folderGiven) {
      throw UsageError{"wrong number of arguments for 'tournament': more than one FOLDER"};
    } else {
      options.Folder = arg;
      folderGiven = true;
    }
  }
  if (!folderGiven) throw UsageError{"no FOLDER given"};
  return options;
}

bool IsTerminal(const std::ostream& out) {
  return &out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
}

// The load and the run with the hooks of a screenless front end.
class HeadlessTournament {
 public:
  explicit HeadlessTournament(Streams& io) : io_(io), tournament_(roster_, table_) {}

  int Run(const std::string& folder, bool resume) {
    TLoadHooks load;
    load.ShowMessage = [this](const TLoadMessage& m) {
      io_.Err << m.Caption << ": " << Printable(m.Text) << '\n';
    };
    try {
      // Read before the load, which a contestant's info query could use to change it.
      const TRunFiles before = resume ? ReadRunFiles(folder) : TRunFiles{};
      // A resume writes nothing until the run's files are known to be its own.
      const TLoadResult result = LoadContestants(roster_, table_, folder, load, !resume);
      if (result != TLoadResult::Loaded) {
        io_.Err << "zolvaref: nothing to play\n";
        return ExitFailed;
      }
      // Quitting during a load lets the load finish, then ends before any game.
      if (stop_.Requested()) return Stopped();
      if (!resume) return Play(nullptr);
      TRunFiles files = ReadRunFiles(folder);
      files.Competitors = before.Competitors;
      TSchedule schedule;
      schedule.Build(roster_);
      std::optional<TResumePlan> plan;
      try {
        plan = PlanResume(roster_, schedule, files);
      } catch (const TResumeRefused& refused) {
        io_.Err << "zolvaref: cannot resume: " << Printable(refused.what()) << '\n';
        return ExitFailed;
      }
      return Play(&*plan);
    } catch (const TInOutError& error) {
      if (progress_) progress_->Close();
      io_.Err << "zolvaref: file error: " << error.what() << '\n';
      return ExitFailed;
    }
  }

 private:
  int Play(const TResumePlan* plan) {
    // Only now may a second request cut a wait short: during the load it would refuse
    // a contestant that did nothing wrong.
    roster_.ProcessMessages = [this] {
      if (!stop_.Urgent()) return;
      for (int id = 1; id <= roster_.Count(); ++id)
        if (roster_.Players[id]->Running) roster_.Players[id]->Abort();
    };
    auto& hooks = tournament_.Hooks;
    hooks.Terminated = [this] { return stop_.Requested(); };
    hooks.ShowResultsWindow = [this, plan] {
      progress_.emplace(io_.Out, IsTerminal(io_.Out), tournament_.Schedule.GameCount,
                        plan ? static_cast<int>(plan->Done.size()) : 0);
    };
    hooks.GameFinished = [this](int k, const TGameResult& result) {
      progress_->GameFinished(k + 1, tournament_.Schedule.Caption(k) + " - " + result.Text);
    };
    const bool completed = plan ? tournament_.Resume(*plan) : tournament_.Run();
    if (progress_) progress_->Close();
    if (!completed) return Stopped();
    io_.Out << '\n';
    PrintStandings(io_.Out, tournament_.Standings.Ranked(roster_));
    io_.Out << '\n';
    PrintCrossTable(io_.Out, table_);
    return ExitOk;
  }

  int Stopped() {
    io_.Err << "zolvaref: stopped; the files written so far are kept\n";
    return ExitStopped;
  }

  Streams& io_;
  StopRequest stop_;
  TRoster roster_;
  TResultsTable table_;
  TTournament tournament_;
  std::optional<Progress> progress_;
};

}  // namespace

Command TournamentCommand() {
  return {"tournament",
          "[--resume] FOLDER",
          "Plays a whole tournament between the \"*.exe\" programs in FOLDER, as the\n"
          "tournament window does: enrols those that answer the info query (at most 30),\n"
          "writes COMPETITORS.CSV, plays every ordered pair once, and writes GAMES.LOG,\n"
          "MOVES.LOG, RESULTS.CSV and COMPETITORS.CSV with totals. Shows progress, then the\n"
          "standings with move times and the cross table. Exits 1 when nothing could be\n"
          "played or a file error stopped it. Ctrl-C stops after the move being waited for\n"
          "(twice: at once), abandoning that game and keeping the files already written; it\n"
          "then exits 130.\n"
          "--resume goes on with the interrupted run in FOLDER: the same programs must give\n"
          "the same authors as its COMPETITORS.CSV; the games its logs hold are scored, the\n"
          "rest are played. A run that cannot be resumed is refused (exit 1) with what\n"
          "differs, and nothing is written.",
          1,
          2,
          [](const std::vector<std::string>& args, Streams& io) {
            const TournamentOptions options = ParseOptions(args);
            const std::string folder = AbsoluteFolder(options.Folder);
            HeadlessTournament tournament(io);
            return tournament.Run(folder, options.Resume);
          }};
}

}  // namespace zolva::cli
