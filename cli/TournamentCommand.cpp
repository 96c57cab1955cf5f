/*
 * Reads the words of the tournament command into a RunRequest and starts the run with it.
 * ParseOptions takes options and FOLDER in any order, leaves the checks that need the whole line
 * until its loop is done, and reports a mistake by throwing UsageError. Paths are made absolute
 * here, before the runner changes the working directory. The command's function then passes the
 * finished request to HeadlessTournament.
 */
#include <string>

#include "Command.h"
#include "BoardInput.h"
#include "HeadlessTournament.h"
#include "zolva/ParallelGames.h"

namespace zolva::cli {
namespace {

int ParseJobs(const std::string& text) {
  // At most four digits, so std::stoi cannot overflow: 9999 passes, while 10000, -1 and an empty
  // word are refused.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError{"--jobs must be a number of games at once (0: one per core), not '" + text +
                     "'"};
  const int jobs = std::stoi(text);
#ifdef _WIN32
  if (jobs > 1) throw UsageError{"--jobs: games at once are not available on Windows"};
#endif
  // 0 is resolved here, so the request holds the real number of games at once.
  return jobs == 0 ? JobsForCores() : jobs;
}

RunRequest ParseOptions(const std::vector<std::string>& args) {
  RunRequest request;
  bool folderGiven = false;
  // An option given twice keeps its last value, whereas a second FOLDER is refused.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--resume") {
      request.Resume = true;
    } else if (arg == "--affinity") {
#ifdef _WIN32
      throw UsageError{"--affinity: games at once are not available on Windows"};
#endif
      request.Affinity = true;
    } else if (arg == "--jobs") {
      if (i + 1 >= args.size()) throw UsageError{"--jobs needs a value"};
      // ++i steps over the value, or the loop would take it for FOLDER. The word is not looked at
      // first: --jobs --resume hands --resume to ParseJobs, which refuses it.
      request.Jobs = ParseJobs(args[++i]);
    } else if (arg == "--report") {
      // An empty name is refused here, before it is made into a path.
      if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError{"--report needs a FILE"};
      request.Report = AbsoluteProgramPath(args[++i]);
    } else if (arg == "--standings") {
      if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError{"--standings needs a FILE"};
      // The runner changes the working directory: a relative name would move with it.
      request.StandingsFile = AbsoluteProgramPath(args[++i]);
    } else if (arg.rfind("--", 0) == 0) {
      // Comes after the known options and before FOLDER, so a mistyped option is not taken for a
      // folder. A folder whose name begins with two dashes can be given as ./--name.
      throw UsageError{"unknown option '" + arg + "'"};
    } else if (folderGiven) {
      throw UsageError{"wrong number of arguments for 'tournament': more than one FOLDER"};
    } else {
      request.Folder = arg;
      folderGiven = true;
    }
  }
  if (!folderGiven) throw UsageError{"no FOLDER given"};
  // Tested after the loop, so --affinity may stand before --jobs. The count compared is the
  // resolved one: --jobs 0 is refused here too where JobsForCores gives 1.
  if (request.Affinity && request.Jobs < 2) throw UsageError{"--affinity needs --jobs above 1"};
  request.Folder = AbsoluteFolder(request.Folder);
  return request;
}

}  // namespace

Command TournamentCommand() {
  return {"tournament",
          "[--resume] [--jobs N [--affinity]] [--standings FILE] [--report FILE] FOLDER",
          "Plays a whole tournament between the \"*.exe\" programs in FOLDER, as the\n"
          "tournament window does: enrols those that answer the info query (at most 30;\n"
          "once 30 are enrolled, one more \"*.exe\" name ends the load, answering or not),\n"
          "writes COMPETITORS.CSV, plays every ordered pair once, and writes GAMES.LOG,\n"
          "MOVES.LOG, RESULTS.CSV and COMPETITORS.CSV with totals. Shows progress, then the\n"
          "standings with move times and the cross table. Exits 1 when nothing could be\n"
          "played or a file error stopped it. Ctrl-C stops after the move being waited for\n"
          "(twice: at once), abandoning that game and keeping the files already written; it\n"
          "then exits 130.\n"
          "--resume goes on with the interrupted run in FOLDER: the same programs must give\n"
          "the same authors as its COMPETITORS.CSV; the games its logs hold are scored, the\n"
          "rest are played. A run that cannot be resumed is refused (exit 1) with what\n"
          "differs, and nothing is written.\n"
          "--jobs N plays up to N games at once, each in a copy of FOLDER of its own (0: one\n"
          "per core; 1, the default, plays them one at a time). The files are those of a\n"
          "run of one game at a time.\n"
          "--affinity runs each worker, its contestants and all they start on a CPU of its\n"
          "own (with more workers than CPUs, the CPUs in turn), so that a game's programs\n"
          "cannot take the other games' cores.\n"
          "--standings FILE also writes the ranked standings to FILE as CSV (a header line,\n"
          "then rank, id, program, author, points, wins, draws, losses and the move times;\n"
          "a field with a comma or a quote is quoted).\n"
          "--report FILE keeps the tournament report ('zolvaref report') in FILE up to date:\n"
          "written when the games begin and after every game; while the run goes on the page\n"
          "reloads itself every few seconds, and stops once the run has finished or stopped.\n"
          "Scoring: 3 points for a win, 1 for a draw, 0 for a loss; a program that fails a\n"
          "move loses that game. RESULTS.CSV is in id order; only the standings rank.",
          1,
          9,
          [](const std::vector<std::string>& args, Streams& io) {
            HeadlessTournament tournament(io);
            // ParseOptions is evaluated before Run is entered, so a usage error is thrown before
            // any game starts.
            return tournament.Run(ParseOptions(args));
          }};
}

}  // namespace zolva::cli
