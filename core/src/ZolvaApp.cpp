#include "zolva/ZolvaApp.h"

#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

constexpr int TextNotExecuted = 35;
constexpr int TextTimedOut = 36;
constexpr int TextNoOutput = 37;
constexpr int TextBadOutput = 38;
constexpr int TextIllegalMove = 39;

}  // namespace

TProgramPathParts SplitProgramPath(const std::string& path) {
  const std::size_t separator = path.find_last_of('/');
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  return {path.substr(0, nameStart), path.substr(nameStart)};
}

TZolvaApp::TZolvaApp(std::shared_ptr<IProcessLauncher> launcher) : launcher_(std::move(launcher)) {}

TZolvaApp::TZolvaApp(const std::string& path, std::shared_ptr<IProcessLauncher> launcher)
    : TZolvaApp(std::move(launcher)) {
  SetProgram(path);
}

TZolvaApp::~TZolvaApp() {
  if (Running) {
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
  // A bare file name has no folder part; the directory change then fails the query.
  TProgramPathParts parts = SplitProgramPath(path);
  ProgramPath = path;
  ProgramDir = std::move(parts.Dir);
  ProgramName = std::move(parts.Name);
}

bool TZolvaApp::RunProgram(const std::string& file, const std::string& parameters, bool show,
                           std::uint32_t timeout, const std::string& folder) {
  TimedOut = false;
  Running = true;
  Aborted = false;
  LastRunMs = 0;
  const std::uint32_t launched = TickCount();
  const IProcessLauncher::Handle process = launcher_->Start(file, parameters, show, folder);
  StartFailed = process == IProcessLauncher::NoProcess;
  if (StartFailed) {
    Running = false;
    return false;
  }
  ProcessHandle = process;
  const std::uint32_t start = TickCount();
  IProcessLauncher::WaitResult last;
  for (;;) {
    last = launcher_->Wait(process, WaitSliceMs);
    if (ProcessMessages) ProcessMessages();
    if (Aborted) break;
    if (last != IProcessLauncher::WaitResult::TimedOut) break;
    if (static_cast<std::uint32_t>(TickCount() - start) > timeout) break;
  }
  // A modal box opened between slices can hold the wait past the limit while the
  // program has long finished; a program that has ended is not a time-out.
  if (last == IProcessLauncher::WaitResult::TimedOut && !Aborted)
    last = launcher_->Wait(process, 0);
  bool result = true;
  if (last == IProcessLauncher::WaitResult::TimedOut) {
    TimedOut = true;
    launcher_->Terminate(process, 1);
    result = false;
  }
  LastRunMs = TickCount() - launched;
  Running = false;
  launcher_->Close(process);
  ProcessHandle = IProcessLauncher::NoProcess;
  return result;
}

bool TZolvaApp::QueryAuthor() {
  if (!ChangeDirectory(ProgramDir)) return false;
  RaiseIfFailed(WriteFileBytes(QuestionFileName, InfoQuestion(), WriteMode::Replace));
  DeleteFileIfPresent(AnswerFileName);
  if (!RunProgram(ProgramPath, "", false, ContestantTimeLimitMs, ProgramDir)) return false;
  if (!FileExists(AnswerFileName)) return false;
  std::string author;
  RaiseIfFailed(ReadAuthorFile(AnswerFileName, author));
  Author = std::move(author);
  return true;
}

bool TZolvaApp::MakeMove(std::uint8_t player, TBoard board) {
  LastError.clear();
  if (ProgramPath.empty()) return false;
  if (!ChangeDirectory(ProgramDir)) {
    LastError = LangText(TextNotExecuted);
    return false;
  }
  // A failed question is only looked at once the answer is in; an earlier ending wins.
  FileStatus io = WriteFileBytes(QuestionFileName, MoveQuestion(player, board), WriteMode::Replace);
  DeleteFileIfPresent(AnswerFileName);
  if (!RunProgram(ProgramPath, "", false, ContestantTimeLimitMs, ProgramDir)) {
    if (Aborted) return false;
    LastError = LangText(TimedOut ? TextTimedOut : TextNotExecuted);
    return false;
  }
  if (!FileExists(AnswerFileName)) {
    LastError = LangText(TextNoOutput);
    return false;
  }
  const FileStatus read = ReadMoveFile(AnswerFileName, ResultBoard);
  if (io) io = read;
  if (!io) {
    LastError = LangText(TextBadOutput);
    return false;
  }
  if (!IsLegalMove(board, ResultBoard, player)) {
    LastError = LangText(TextIllegalMove);
    return false;
  }
  return true;
}

bool TZolvaApp::Abort() {
  Aborted = true;
  return Running;
}

}  // namespace zolva
