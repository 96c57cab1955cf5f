#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "Command.h"
#include "StopRequest.h"
#include "TournamentReport.h"
#include "zolva/ContestantFolder.h"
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

bool IsTerminal(const std::ostream& out) {
  return &out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
}

// The load and the run with the hooks of a screenless front end.
class HeadlessTournament {
 public:
  explicit HeadlessTournament(Streams& io) : io_(io), tournament_(roster_, table_) {}

  int Run(const std::string& folder) {
    TLoadHooks load;
    load.ShowMessage = [this](const TLoadMessage& m) {
      io_.Err << m.Caption << ": " << Printable(m.Text) << '\n';
      if (m.Box == TLoadBox::Refused && !roster_.LastRefusal.empty())
        io_.Err << "zolvaref: " << roster_.LastRefusal << '\n';
    };
    try {
      const TLoadResult result = LoadContestants(roster_, table_, folder, load);
      if (result != TLoadResult::Loaded) {
        io_.Err << "zolvaref: nothing to play\n";
        return ExitFailed;
      }
      // Quitting during a load lets the load finish, then ends before any game.
      if (stop_.Requested()) return Stopped();
      return Play();
    } catch (const TInOutError& error) {
      if (progress_) progress_->Close();
      io_.Err << "zolvaref: file error: " << error.what() << '\n';
      return ExitFailed;
    }
  }

 private:
  int Play() {
    // Only now may a second request cut a wait short: during the load it would refuse
    // a contestant that did nothing wrong.
    roster_.ProcessMessages = [this] {
      if (!stop_.Urgent()) return;
      for (int id = 1; id <= roster_.Count(); ++id)
        if (roster_.Players[id]->Running) roster_.Players[id]->Abort();
    };
    standings_.Reset(roster_.Count());
    auto& hooks = tournament_.Hooks;
    hooks.Terminated = [this] { return stop_.Requested(); };
    hooks.ShowResultsWindow = [this] {
      progress_.emplace(io_.Out, IsTerminal(io_.Out), tournament_.Schedule.GameCount);
    };
    hooks.GameFinished = [this](int k, const TGameResult& result) {
      standings_.Record(tournament_.Schedule.Game(k), result.Result);
      progress_->GameFinished(k + 1, tournament_.Schedule.Caption(k) + " - " + result.Text);
    };
    const bool completed = tournament_.Run();
    if (progress_) progress_->Close();
    if (!completed) return Stopped();
    io_.Out << '\n';
    PrintStandings(io_.Out, standings_.Ranked(roster_));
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
  TStandings standings_;
  std::optional<Progress> progress_;
};

}  // namespace

Command TournamentCommand() {
  return {"tournament",
          "FOLDER",
          "Plays a whole tournament between the \"*.exe\" programs in FOLDER, as the\n"
          "tournament window does: enrols those that answer the info query (at most 30),\n"
          "writes COMPETITORS.CSV, plays every ordered pair once, and writes GAMES.LOG,\n"
          "RESULTS.CSV and COMPETITORS.CSV with totals. Shows progress, then the standings\n"
          "and the cross table. Exits 1 when nothing could be played or a file error stopped\n"
          "it. Ctrl-C stops after the move being waited for (twice: at once), abandoning that\n"
          "game and keeping the files already written; it then exits 130.",
          1,
          1,
          [](const std::vector<std::string>& args, Streams& io) {
            const std::string folder = AbsoluteFolder(args[0]);
            HeadlessTournament tournament(io);
            return tournament.Run(folder);
          }};
}

}  // namespace zolva::cli
