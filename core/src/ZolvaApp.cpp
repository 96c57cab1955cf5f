#include "zolva/ZolvaApp.h"

#include "zolva/AnswerExcerpt.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/StartFailure.h"
#include "zolva/TextFile.h"
#include "zolva/TextIds.h"
#include "zolva/ZolvaLang.h"

namespace zolva {

std::string FailureText(TQueryOutcome outcome) {
  switch (outcome) {
    case TQueryOutcome::NoProgram:
    case TQueryOutcome::NotExecuted:
      return LangText(TextNotExecuted);
    case TQueryOutcome::TimedOut:
      return LangText(TextTimedOut);
    case TQueryOutcome::NoOutput:
      return LangText(TextNoOutput);
    case TQueryOutcome::BadOutput:
      return LangText(TextBadOutput);
    case TQueryOutcome::IllegalMove:
      return LangText(TextIllegalMove);
    case TQueryOutcome::Answered:
    case TQueryOutcome::Aborted:
      break;
  }
  return {};
}

bool IsMoveFailureText(const std::string& text) {
  for (const int id : {TextNotExecuted, TextTimedOut, TextNoOutput, TextBadOutput, TextIllegalMove})
    if (!text.empty() && text == LangText(id)) return true;
  return false;
}

TProgramPathParts SplitProgramPath(const std::string& path) {
#ifdef _WIN32
  // A drive's colon ends the folder part too: "C:left.exe" lives in "C:".
  const std::size_t separator = path.find_last_of("\\/:");
#else
  const std::size_t separator = path.find_last_of('/');
#endif
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  return {path.substr(0, nameStart), path.substr(nameStart)};
}

TZolvaApp::TZolvaApp(std::shared_ptr<IProcessLauncher> launcher) : launcher_(std::move(launcher)) {}

TZolvaApp::TZolvaApp(const std::string& path, std::shared_ptr<IProcessLauncher> launcher)
    : TZolvaApp(std::move(launcher)) {
  SetProgram(path);
}

TZolvaApp::~TZolvaApp() {
  // A runner destroyed by a handler inside its own wait: the wait sees it and touches
  // nothing of the runner again.
  *alive_ = false;
  if (running_ && processHandle_ != IProcessLauncher::NoProcess) {
    launcher_->Terminate(processHandle_, 1);
    launcher_->Close(processHandle_);
  }
}

void TZolvaApp::SetProgram(const std::string& path) {
  if (path.empty() || !FileExists(path)) {
    programPath_.clear();
    programDir_.clear();
    programName_.clear();
    return;
  }
  // A bare file name has no folder part, which then fails the query.
  TProgramPathParts parts = SplitProgramPath(path);
  programPath_ = path;
  programDir_ = std::move(parts.Dir);
  programName_ = std::move(parts.Name);
}

bool TZolvaApp::SetLauncher(std::shared_ptr<IProcessLauncher> launcher) {
  if (running_) return false;
  launcher_ = std::move(launcher);
  return true;
}

TZolvaApp::TStartPlace TZolvaApp::StartPlace() const {
  if (folder_ && folder_->Held()) {
    std::string folder = folder_->Resolved();
    return {folder + programName_, std::move(folder)};
  }
  return {programPath_, programDir_};
}

std::string TZolvaApp::QuestionFolder() const {
  // The program and folder as RunOnce starts them, so the launcher prepares that one.
  const TStartPlace place = StartPlace();
  const std::string exchange = launcher_->ExchangeFolder(place.File, place.Folder);
  return exchange == place.Folder ? Dir() : exchange;
}

bool TZolvaApp::RunProgram(const std::string& file, const std::string& parameters, bool show,
                           std::uint32_t timeout, const std::string& folder) {
  timedOut_ = false;
  running_ = true;
  aborted_ = false;
  lastRunMs_ = 0;
  lastStrayProcesses_ = 0;
  lastLimit_.clear();
  lastEnd_ = {};
  failureReason_.clear();
  IProcessLauncher::Handle process = IProcessLauncher::NoProcess;
  try {
    process = launcher_->Start(file, parameters, show, folder);
  } catch (...) {
    running_ = false;
    throw;
  }
  startFailed_ = process == IProcessLauncher::NoProcess;
  startRefusal_ = startFailed_ ? launcher_->StartRefusal() : std::string();
  failureReason_ = startRefusal_;
  if (startFailed_) {
    running_ = false;
    return false;
  }
  processHandle_ = process;
  // Kept here, so that a runner destroyed by the hook leaves the wait something to use.
  const std::shared_ptr<IProcessLauncher> launcher = launcher_;
  const std::shared_ptr<bool> alive = alive_;
  // The program's time runs on the limit's clock, which starts once the program does:
  // what the launcher prepares first (Wine, the first time) is the kit's, not the program's,
  // while what it does after the start (moving it into a cgroup) is the program's time.
  const std::uint32_t start = launcher->StartedAt(process).value_or(TickCount());
  const int descriptor = launcher->EndDescriptor(process);
  IProcessLauncher::WaitResult last;
  for (;;) {
    if (WaitServingEvents) {
      // The same slices, with the events served during each rather than after it.
      WaitServingEvents(descriptor, descriptor < 0 ? PollSliceMs : WaitSliceMs, aborted_);
      last = launcher->Wait(process, 0);
    } else {
      last = launcher->Wait(process, WaitSliceMs);
      if (ProcessMessages) ProcessMessages();
    }
    // The destructor has ended the process and released it.
    if (!*alive) return false;
    if (aborted_) break;
    if (last != IProcessLauncher::WaitResult::TimedOut) break;
    if (static_cast<std::uint32_t>(TickCount() - start) > timeout) break;
  }
  // A modal box opened between slices can hold the wait past the limit while the
  // program has long finished; a program that has ended is not a time-out.
  if (last == IProcessLauncher::WaitResult::TimedOut && !aborted_)
    last = launcher->Wait(process, 0);
  bool result = true;
  if (last == IProcessLauncher::WaitResult::TimedOut) {
    timedOut_ = true;
    launcher->Terminate(process, 1);
    result = false;
  }
  lastRunMs_ = TickCount() - start;
  running_ = false;
  launcher->Close(process);
  lastEnd_ = launcher->LastEnd();
  processHandle_ = IProcessLauncher::NoProcess;
  lastStrayProcesses_ = launcher->StrayProcesses();
  lastLimit_ = launcher->LimitReached();
  return result;
}

void TZolvaApp::ClearExchangeNames() {
  // Whatever a contestant left at the two names goes; what cannot go is our failure. A
  // question file of our own stays, to be written again in place.
  const std::string question = exchangeDir_ + QuestionFileName;
  if (!IsOwnPlainFile(question)) RaiseIfFailed(ClearName(question), QuestionFileName);
  RaiseIfFailed(ClearName(exchangeDir_ + AnswerFileName), AnswerFileName);
}

// Notes what the query came to, with what the program left after a failure.
bool TZolvaApp::Finish(TQueryOutcome outcome) {
  result_.Outcome = outcome;
  result_.Ms = lastRunMs_;
  result_.Wrote.reset();
  if (outcome != TQueryOutcome::Answered && outcome != TQueryOutcome::NoProgram)
    result_.Wrote = ReadFileHead(exchangeDir_ + AnswerFileName);
  return outcome == TQueryOutcome::Answered;
}

// Why a run came to no answer at all.
TQueryOutcome TZolvaApp::Unanswered() const {
  if (aborted_) return TQueryOutcome::Aborted;
  return timedOut_ ? TQueryOutcome::TimedOut : TQueryOutcome::NotExecuted;
}

std::string TZolvaApp::Dir() const { return folder_ ? folder_->Where() : programDir_; }

bool TZolvaApp::RunOnce() {
  const TStartPlace place = StartPlace();
  return RunProgram(place.File, "", false, ContestantTimeLimitMs, place.Folder);
}

bool TZolvaApp::QueryAuthor() {
  failureReason_.clear();
  // A query that fails before its program starts took no time.
  lastRunMs_ = 0;
  return Finish(Info());
}

bool TZolvaApp::EnterExchangeFolder() {
  exchangeDir_ = Dir();
  if (!FolderReachable(exchangeDir_)) return false;
  // In a sandbox, the program's own view of the folder: its writes stay in its layer.
  exchangeDir_ = QuestionFolder();
  return true;
}

TQueryOutcome TZolvaApp::Info() {
  if (programPath_.empty()) return TQueryOutcome::NoProgram;
  if (!EnterExchangeFolder()) return TQueryOutcome::NotExecuted;
  ClearExchangeNames();
  RaiseIfFailed(WriteFresh(exchangeDir_ + QuestionFileName, InfoQuestion()), QuestionFileName);
  if (!RunOnce()) return Unanswered();
  const AnswerFile answer = ReadAnswer(exchangeDir_ + AnswerFileName, AnswerReadLimit);
  if (answer.Kind == AnswerKind::Missing) {
    failureReason_ = DescribeEndWithoutAnswer(lastEnd_, programPath_);
    return TQueryOutcome::NoOutput;
  }
  if (answer.Kind == AnswerKind::NotAFile) return TQueryOutcome::BadOutput;
  RaiseIfFailed(answer.Status, AnswerFileName);
  author_ = ReadAuthorLine(answer.Bytes);
  return TQueryOutcome::Answered;
}

bool TZolvaApp::MakeMove(std::uint8_t player, TBoard board) {
  lastRunMs_ = 0;
  lastError_.clear();
  failureReason_.clear();
  const TQueryOutcome outcome = Move(player, board);
  // No program set leaves no failure text: nothing was asked.
  lastError_ = outcome == TQueryOutcome::NoProgram ? std::string() : FailureText(outcome);
  return Finish(outcome);
}

TQueryOutcome TZolvaApp::Move(std::uint8_t player, const TBoard& board) {
  if (programPath_.empty()) return TQueryOutcome::NoProgram;
  if (!EnterExchangeFolder()) return TQueryOutcome::NotExecuted;
  ClearExchangeNames();
  // A failed question is only looked at once the answer is in; an earlier ending wins.
  FileStatus io = WriteFresh(exchangeDir_ + QuestionFileName, MoveQuestion(player, board));
  if (!RunOnce()) return Unanswered();
  const AnswerFile answer = ReadAnswer(exchangeDir_ + AnswerFileName, AnswerReadLimit);
  if (answer.Kind == AnswerKind::Missing) {
    failureReason_ = DescribeEndWithoutAnswer(lastEnd_, programPath_);
    return TQueryOutcome::NoOutput;
  }
  if (answer.Kind == AnswerKind::NotAFile) io.Error = io ? EINVAL : io.Error;
  resultBoard_ = ReadMoveAnswer(answer.Bytes);
  if (io) io = answer.Status;
  if (!io) return TQueryOutcome::BadOutput;
  if (!IsLegalMove(board, resultBoard_, player)) return TQueryOutcome::IllegalMove;
  return TQueryOutcome::Answered;
}

bool TZolvaApp::Abort() {
  aborted_ = true;
  return running_;
}

}  // namespace zolva
