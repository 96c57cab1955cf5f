#include "HeadlessTournament.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "zolva/AuthorWarnings.h"
#include "zolva/ContestantFolder.h"
#include "zolva/GameRecord.h"
#include "zolva/ListedRoster.h"
#include "zolva/ParallelGames.h"
#include "zolva/StandingsCsv.h"
#include "zolva/Report.h"

namespace zolva::cli {
namespace {

bool IsTerminal(const std::ostream& out) {
  return &out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
}

// The records of a whole schedule (870 games at most) take well under a megabyte, so a
// file larger than this is none, and all of them together may not exceed the total.
constexpr std::uintmax_t RecordFileLimit = std::uintmax_t{16} << 20;
constexpr std::uintmax_t RecordsTotalLimit = std::uintmax_t{64} << 20;

// One record file, read like an answer: a plain file only (a FIFO would block, a device
// never end, a folder hold nothing), and never past the limit.
std::string ReadRecordFile(const std::string& name) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name, error);
  if (error) throw TRecordsRefused(name + " cannot be read: " + error.message());
  if (!std::filesystem::is_regular_file(status))
    throw TRecordsRefused(name + " is not a plain file");
  const std::uintmax_t size = std::filesystem::file_size(name, error);
  if (!error && size > RecordFileLimit)
    throw TRecordsRefused(name + " is larger than 16 MiB: no record file");
#ifndef _WIN32
  // Opened without blocking and looked at again: a FIFO put in its place since then.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0) throw TRecordsRefused(name + " cannot be read: " + std::strerror(errno));
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw TRecordsRefused(name + " is not a plain file");
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > RecordFileLimit) break;
  }
  ::close(fd);
#else
  std::ifstream in(name, std::ios::binary);
  if (!in) throw TRecordsRefused(name + " cannot be read");
  std::string bytes(static_cast<std::size_t>(RecordFileLimit + 1), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
#endif
  // It grew while it was read.
  if (bytes.size() > RecordFileLimit)
    throw TRecordsRefused(name + " is larger than 16 MiB: no record file");
  return bytes;
}
}  // namespace

std::vector<TRecordFile> ReadRecordFiles(const std::vector<std::string>& names) {
  std::vector<TRecordFile> files;
  std::uintmax_t total = 0;
  for (const std::string& name : names) {
    files.push_back({name, ReadRecordFile(name)});
    total += files.back().Bytes.size();
    if (total > RecordsTotalLimit)
      throw TRecordsRefused("the records hold more than 64 MiB, more than any schedule has");
  }
  return files;
}

std::string AbsoluteFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(folder, error);
  if (error || !std::filesystem::is_directory(path, error))
    throw UsageError{"FOLDER '" + folder + "' is not a folder"};
  return WithTrailingSeparator(path.lexically_normal().string());
}

HeadlessTournament::HeadlessTournament(Streams& io)
    : io_(io), tournament_(roster_, table_), session_(roster_, table_, tournament_) {}

void PrintLoadMessage(std::ostream& err, const TLoadMessage& m) {
  err << m.Caption << ": " << Printable(m.Text) << '\n';
  if (!m.Reason.empty()) err << "zolvaref: " << Printable(m.Reason) << '\n';
}

void HeadlessTournament::ShowMessage(const TLoadMessage& m) { PrintLoadMessage(io_.Err, m); }

int HeadlessTournament::Run(const RunRequest& request) {
  TLoadHooks load;
  load.ShowMessage = [this](const TLoadMessage& m) { ShowMessage(m); };
  // A resume and a collect write nothing until the folder's files are known to be theirs.
  const bool checked = request.Resume || request.Collect;
  const char* refusal = request.Collect ? "cannot collect: " : "cannot resume: ";
  try {
    // The records are read before the load, while their relative names still mean what
    // the operator meant.
    const std::vector<TRecordFile> records = ReadRecordFiles(request.Records);
    if (request.Collect) {
      // The programs are not asked again: they may be on other machines only.
      session_.CollectListed(request.Folder, records);
      return Play(request, nullptr);
    }
    // A new run's workers start while the load asks the contestants.
    const TPlayOptions playing = PlayOptionsFor(request);
    const TLoadResult result =
        session_.Load(request.Folder, load, !checked, checked ? nullptr : &playing);
    if (result != TLoadResult::Loaded) {
      io_.Err << "zolvaref: nothing to play\n";
      return ExitFailed;
    }
    // Quitting during a load lets the load finish, then ends before any game.
    if (stop_.Requested()) return Stopped();
    for (const std::string& warning : AuthorWarnings(roster_))
      io_.Err << "zolvaref: warning: " << Printable(warning) << '\n';
    if (!checked) return Play(request, nullptr);
    const TResumePlan plan = session_.PlanResume();
    return Play(request, &plan);
  } catch (const TResumeRefused& refused) {
    io_.Err << "zolvaref: " << refusal << Printable(refused.what()) << '\n';
    // Say what does start over: a new run rewrites COMPETITORS.CSV without totals.
    if (refused.Finished)
      io_.Err << "zolvaref: to start a new run, "
              << (request.Collect
                      ? "run 'zolvaref schedule FOLDER', play its games with 'zolvaref game "
                        "--number K --record FILE', and collect those records"
                      : "run 'zolvaref tournament FOLDER' (without --resume)")
              << '\n';
  } catch (const TRecordsRefused& refused) {
    io_.Err << "zolvaref: " << refusal << Printable(refused.what()) << '\n';
  } catch (const TListedRosterRefused& refused) {
    io_.Err << "zolvaref: " << refusal << Printable(refused.what()) << '\n';
  } catch (const TInOutError& error) {
    if (progress_) progress_->Close();
    io_.Err << FileErrorLine(error) << '\n';
    UpdateReport(false);
  } catch (const TWorkerFailed& error) {
    if (progress_) progress_->Close();
    io_.Err << "zolvaref: " << Printable(error.what()) << '\n';
    UpdateReport(false);
  } catch (const std::filesystem::filesystem_error& error) {
    io_.Err << "zolvaref: cannot copy the contestants' folder for the workers: "
            << Printable(error.what()) << '\n';
  }
  return ExitFailed;
}

void HeadlessTournament::UpdateReport(bool live) {
  if (reportFile_.empty()) return;
  TReportOptions options;
  options.Live = live;
  const std::string problem = zolva::UpdateReport(reportFolder_, reportFile_, options);
  if (!problem.empty() && problem != reportProblem_)
    io_.Err << "zolvaref: report not written: " << Printable(problem) << '\n';
  reportProblem_ = problem;
}

TPlayOptions HeadlessTournament::PlayOptionsFor(const RunRequest& request) {
  TPlayOptions options;
  options.Jobs = request.Jobs;
  options.Stops = [this] { return stop_.Count(); };
  options.Exits = {ExitOk, ExitStopped};
  options.Affinity = request.Affinity;
  return options;
}

int HeadlessTournament::Play(const RunRequest& request, const TResumePlan* plan) {
  reportFile_ = request.Report;
  reportFolder_ = request.Folder;
  // Only now may a second request cut a wait short: during the load it would refuse
  // a contestant that did nothing wrong.
  roster_.ProcessMessages = [this] {
    if (!stop_.Urgent()) return;
    for (int id = 1; id <= roster_.Count(); ++id)
      if (roster_.Players[id] && roster_.Players[id]->Running()) roster_.Players[id]->Abort();
  };
  const TPlayOptions options = PlayOptionsFor(request);
  auto& hooks = tournament_.Hooks;
  hooks.Terminated = [this] { return stop_.Requested(); };
  hooks.ShowResultsWindow = [this, plan] {
    progress_.emplace(io_.Out, IsTerminal(io_.Out), tournament_.Schedule.GameCount,
                      plan ? static_cast<int>(plan->Done.size()) : 0);
    UpdateReport(true);
  };
  hooks.GameFinished = [this](int k, const TGameResult& result) {
    progress_->GameFinished(k + 1, tournament_.Schedule.Caption(k) + " - " + result.Text);
    UpdateReport(true);
  };
  // The workers end (and their copies go) before the report.
  const bool completed = session_.Play(plan, options);
  if (progress_) progress_->Close();
  // Finished, or stopped: either way the page stops reloading.
  UpdateReport(false);
  if (!completed) return Stopped();
  io_.Out << '\n';
  const std::vector<TStanding> ranked = tournament_.Standings.Ranked(roster_);
  PrintStandings(io_.Out, ranked);
  if (!request.StandingsFile.empty()) SaveStandingsCsv(request.StandingsFile, ranked, roster_);
  io_.Out << '\n';
  PrintCrossTable(io_.Out, table_);
  return ExitOk;
}

int HeadlessTournament::Stopped() {
  io_.Err << "zolvaref: stopped; the files written so far are kept\n";
  return ExitStopped;
}

}  // namespace zolva::cli
