/*
 * Turns the arguments into a folder and an output file, has the report written, and names the file
 * on standard output. Parsing ends before the writing starts, so a usage error writes no page. A
 * folder without a run becomes a message and ExitFailed; other exceptions pass to the caller.
 */
#include "Command.h"
#include "HeadlessTournament.h"
#include "TournamentReport.h"
#include "zolva/Report.h"

namespace zolva::cli {
namespace {

struct ReportRequest {
  std::string Folder;
  std::string File;
};

ReportRequest ParseReport(const std::vector<std::string>& args) {
  ReportRequest request;
  bool folderGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--output") {
      if (i + 1 >= args.size()) throw UsageError{args[i] + " needs a FILE"};
      // Stepping i here consumes the FILE, so the loop does not take it for a folder, and a name
      // that starts with "-" is accepted. The option itself is then args[i - 1].
      request.File = args[++i];
      if (request.File.empty()) throw UsageError{args[i - 1] + " needs a FILE, not ''"};
    } else if (args[i].rfind("-", 0) == 0) {
      throw UsageError{"unknown option '" + args[i] + "'"};
    } else if (folderGiven) {
      throw UsageError{"wrong number of arguments for 'report': more than one FOLDER"};
    } else {
      request.Folder = AbsoluteFolder(args[i]);
      folderGiven = true;
    }
  }
  if (!folderGiven) throw UsageError{"no FOLDER given"};
  // This waits for the end of the loop because -o may follow the folder. An empty File can only
  // mean that no -o came, since an empty name was refused above.
  if (request.File.empty()) request.File = DefaultReportFile(request.Folder);
  return request;
}

}  // namespace

Command ReportCommand() {
  return {"report",
          "FOLDER [-o FILE]",
          "Writes the tournament report of the run in FOLDER: one HTML page with the\n"
          "standings and ratings, the cross table, every game and a board that replays it,\n"
          "made from COMPETITORS.CSV, GAMES.LOG, MOVES.LOG and RESULTS.CSV, which stay as\n"
          "they are. The page needs nothing else: no server, no network. It goes to\n"
          "FOLDER/REPORT.HTML, or to FILE with -o; it is written whole or not at all. An\n"
          "interrupted run gets the games played so far; a folder without MOVES.LOG the\n"
          "results without replays. A folder with no run is refused (exit 1) and nothing is\n"
          "written.",
          1,
          3,
          [](const std::vector<std::string>& args, Streams& io) {
            const ReportRequest request = ParseReport(args);
            try {
              WriteReport(request.Folder, request.File);
            } catch (const TNoRun& none) {
              io.Err << "zolvaref: no report: " << Printable(none.what()) << '\n';
              return ExitFailed;
            }
            io.Out << "Report written to " << Printable(request.File) << '\n';
            return ExitOk;
          }};
}

}  // namespace zolva::cli
