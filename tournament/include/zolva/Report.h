#pragma once
// The tournament report: one self-contained HTML page with the standings and ratings, the
// cross table, the list of games and a board that replays each of them. It loads nothing
// from anywhere and runs only its own script, so it can be mailed, published or opened
// from a stick.

#include <string>

#include "zolva/PageText.h"
#include "zolva/RunRecord.h"

namespace zolva {

constexpr const char* ReportFileName = "REPORT.HTML";
// How often a page of a run still going on reloads itself.
constexpr int ReportReloadSeconds = 5;

struct TReportOptions {
  // The run is going on: the page says so and reloads itself until it is finished.
  bool Live = false;
};

std::string ReportHtml(const TRunRecord& run, const TReportOptions& options = {});

// folder + REPORT.HTML.
std::string DefaultReportFile(const std::string& folder);

// Reads the run in `folder` and writes its page to `file` whole: into a temporary file
// beside it, then renamed over it. Throws TNoRun (and writes nothing) for a folder without
// a run, TInOutError for a failed step.
void WriteReport(const std::string& folder, const std::string& file,
                 const TReportOptions& options = {});

// WriteReport for a page kept up during a run: "" when written, else what went wrong, for
// the front end to show; the run goes on either way.
std::string UpdateReport(const std::string& folder, const std::string& file,
                         const TReportOptions& options);

}  // namespace zolva
