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
  if (Running && ProcessHandle != IProcessLauncher::NoProcess) {
    launcher_->Terminate(ProcessHandle, 1);
    launcher_->Close(ProcessHandle);
  }
}

void TZolvaApp::SetProgram(const std::string& path) {
  if (path.empty() || !FileExists(path)) {
    ProgramPath.clear();
    ProgramDir.clear();
    ProgramName.clear();
    return;
  }
  // A bare file name has no folder part, which then fails the query.
  TProgramPathParts parts = SplitProgramPath(path);
  ProgramPath = path;
  ProgramDir = std::move(parts.Dir);
  ProgramName = std::move(parts.Name);
}

bool TZolvaApp::SetLauncher(std::shared_ptr<IProcessLauncher> launcher) {
  if (Running) return false;
  launcher_ = std::move(launcher);
  return true;
}

std::string TZolvaApp::QuestionFolder() const {
  // The program and folder as RunOnce starts them, so the launcher prepares that one.
  const bool held = Folder && Folder->Held();
  const std::string folder = held ? Folder->Resolved() : ProgramDir;
  const std::string exchange =
      launcher_->ExchangeFolder(held ? folder + ProgramName : ProgramPath, folder);
  return exchange == folder ? Dir() : exchange;
}

bool TZolvaApp::RunProgram(const std::string& file, const std::string& parameters, bool show,
                           std::uint32_t timeout, const std::string& folder) {
  TimedOut = false;
  Running = true;
  Aborted = false;
  LastRunMs = 0;
  LastStrayProcesses = 0;
  LastLimit.clear();
  LastEnd = {};
  FailureReason.clear();
  IProcessLauncher::Handle process = IProcessLauncher::NoProcess;
  try {
    process = launcher_->Start(file, parameters, show, folder);
  } catch (...) {
    Running = false;
    throw;
  }
  StartFailed = process == IProcessLauncher::NoProcess;
  StartRefusal = StartFailed ? launcher_->StartRefusal() : std::string();
  FailureReason = StartRefusal;
  if (StartFailed) {
    Running = false;
    return false;
  }
  ProcessHandle = process;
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
      WaitServingEvents(descriptor, descriptor < 0 ? PollSliceMs : WaitSliceMs, Aborted);
      last = launcher->Wait(process, 0);
    } else {
      last = launcher->Wait(process, WaitSliceMs);
      if (ProcessMessages) ProcessMessages();
    }
    // The destructor has ended the process and released it.
    if (!*alive) return false;
    if (Aborted) break;
    if (last != IProcessLauncher::WaitResult::TimedOut) break;
    if (static_cast<std::uint32_t>(TickCount() - start) > timeout) break;
  }
  // A modal box opened between slices can hold the wait past the limit while the
  // program has long finished; a program that has ended is not a time-out.
  if (last == IProcessLauncher::WaitResult::TimedOut && !Aborted) last = launcher->Wait(process, 0);
  bool result = true;
  if (last == IProcessLauncher::WaitResult::TimedOut) {
    TimedOut = true;
    launcher->Terminate(process, 1);
    result = false;
  }
  LastRunMs = TickCount() - start;
  Running = false;
  launcher->Close(process);
  LastEnd = launcher->LastEnd();
  ProcessHandle = IProcessLauncher::NoProcess;
  LastStrayProcesses = launcher->StrayProcesses();
  LastLimit = launcher->LimitReached();
  return result;
}

void TZolvaApp::ClearExchangeNames() {
  // Whatever a contestant left at the two names goes; what cannot go is our failure. A
  // question file of our own stays, to be written again in place.
  const std::string question = ExchangeDir + QuestionFileName;
  if (!IsOwnPlainFile(question)) RaiseIfFailed(ClearName(question), QuestionFileName);
  RaiseIfFailed(ClearName(ExchangeDir + AnswerFileName), AnswerFileName);
}

// Notes what the query came to, with what the program left after a failure.
bool TZolvaApp::Finish(TQueryOutcome outcome) {
  result_.Outcome = outcome;
  result_.Ms = LastRunMs;
  result_.Wrote.reset();
  if (outcome != TQueryOutcome::Answered && outcome != TQueryOutcome::NoProgram)
    result_.Wrote = ReadFileHead(ExchangeDir + AnswerFileName);
  return outcome == TQueryOutcome::Answered;
}

// Why a run came to no answer at all.
TQueryOutcome TZolvaApp::Unanswered() const {
  if (Aborted) return TQueryOutcome::Aborted;
  return TimedOut ? TQueryOutcome::TimedOut : TQueryOutcome::NotExecuted;
}

std::string TZolvaApp::Dir() const { return Folder ? Folder->Where() : ProgramDir; }

bool TZolvaApp::RunOnce() {
  // A held folder's program is started by the folder's name of now: the path given may
  // lead elsewhere by then, and the child cannot share our descriptor.
  if (Folder && Folder->Held()) {
    const std::string folder = Folder->Resolved();
    return RunProgram(folder + ProgramName, "", false, ContestantTimeLimitMs, folder);
  }
  return RunProgram(ProgramPath, "", false, ContestantTimeLimitMs, ProgramDir);
}

bool TZolvaApp::QueryAuthor() {
  FailureReason.clear();
  // A query that fails before its program starts took no time.
  LastRunMs = 0;
  return Finish(Info());
}

bool TZolvaApp::EnterExchangeFolder() {
  ExchangeDir = Dir();
  if (!FolderReachable(ExchangeDir)) return false;
  // In a sandbox, the program's own view of the folder: its writes stay in its layer.
  ExchangeDir = QuestionFolder();
  return true;
}

TQueryOutcome TZolvaApp::Info() {
  if (ProgramPath.empty()) return TQueryOutcome::NoProgram;
  if (!EnterExchangeFolder()) return TQueryOutcome::NotExecuted;
  ClearExchangeNames();
  RaiseIfFailed(WriteFresh(ExchangeDir + QuestionFileName, InfoQuestion()), QuestionFileName);
  if (!RunOnce()) return Unanswered();
  const AnswerFile answer = ReadAnswer(ExchangeDir + AnswerFileName, AnswerReadLimit);
  if (answer.Kind == AnswerKind::Missing) {
    FailureReason = DescribeEndWithoutAnswer(LastEnd, ProgramPath);
    return TQueryOutcome::NoOutput;
  }
  if (answer.Kind == AnswerKind::NotAFile) return TQueryOutcome::BadOutput;
  RaiseIfFailed(answer.Status, AnswerFileName);
  Author = ReadAuthorLine(answer.Bytes);
  return TQueryOutcome::Answered;
}

bool TZolvaApp::MakeMove(std::uint8_t player, TBoard board) {
  LastRunMs = 0;
  LastError.clear();
  FailureReason.clear();
  const TQueryOutcome outcome = Move(player, board);
  // No program set leaves no failure text: nothing was asked.
  LastError = outcome == TQueryOutcome::NoProgram ? std::string() : FailureText(outcome);
  return Finish(outcome);
}

TQueryOutcome TZolvaApp::Move(std::uint8_t player, const TBoard& board) {
  if (ProgramPath.empty()) return TQueryOutcome::NoProgram;
  if (!EnterExchangeFolder()) return TQueryOutcome::NotExecuted;
  ClearExchangeNames();
  // A failed question is only looked at once the answer is in; an earlier ending wins.
  FileStatus io = WriteFresh(ExchangeDir + QuestionFileName, MoveQuestion(player, board));
  if (!RunOnce()) return Unanswered();
  const AnswerFile answer = ReadAnswer(ExchangeDir + AnswerFileName, AnswerReadLimit);
  if (answer.Kind == AnswerKind::Missing) {
    FailureReason = DescribeEndWithoutAnswer(LastEnd, ProgramPath);
    return TQueryOutcome::NoOutput;
  }
  if (answer.Kind == AnswerKind::NotAFile) io.Error = io ? EINVAL : io.Error;
  ResultBoard = ReadMoveAnswer(answer.Bytes);
  if (io) io = answer.Status;
  if (!io) return TQueryOutcome::BadOutput;
  if (!IsLegalMove(board, ResultBoard, player)) return TQueryOutcome::IllegalMove;
  return TQueryOutcome::Answered;
}

bool TZolvaApp::Abort() {
  Aborted = true;
  return Running;
}

}  // namespace zolva
