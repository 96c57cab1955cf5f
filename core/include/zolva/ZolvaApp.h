#pragma once
// TZolvaApp, the contestant runner: starts a contestant program for each
// question and exchanges ZOLVA.SIS / ZOLVA.VAL with it in its folder.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "zolva/Board.h"
#include "zolva/ProcessLauncher.h"
#include "zolva/TextFile.h"

namespace zolva {

constexpr std::uint32_t WaitSliceMs = 100;
// With an event wait but no descriptor to wait on, the process is looked at this often.
constexpr std::uint32_t PollSliceMs = 10;
constexpr const char* QuestionFileName = "ZOLVA.SIS";
constexpr const char* AnswerFileName = "ZOLVA.VAL";
// The most of an answer ever read: six board lines, or an author line of MaxAuthorLength
// characters, fit many times over, so a huge or endless file costs no more than this.
constexpr std::size_t AnswerReadLimit = 4096;

// The platform's input/output error: the system's error code and its message, and the
// file (or folder) whose step failed, for front ends that name it.
class TInOutError : public std::runtime_error {
 public:
  TInOutError(int code, const std::string& message, std::string fileName = "")
      : std::runtime_error(message), Code(code), FileName(std::move(fileName)) {}
  int Code;
  std::string FileName;
};

// Whether `text` is one of the failure texts MakeMove leaves in LastError, in the current
// language: the only reasons a game is lost by.
bool IsMoveFailureText(const std::string& text);

// The folder part of a program path, with its trailing separator, and the file name after
// it. On Windows "\\" and ":" separate as well as "/".
struct TProgramPathParts {
  std::string Dir;
  std::string Name;
};
TProgramPathParts SplitProgramPath(const std::string& path);

// What a query came to. The failure kinds are the runner's texts 35 to 39, and the two
// ways a query ends without a judgement.
enum class TQueryOutcome {
  Answered,     // an author line, or a legal move
  NoProgram,    // no program was set: nothing ran
  Aborted,      // Abort() ended the wait before the program did
  NotExecuted,  // its folder could not be reached, or the program not started
  TimedOut,     // still running at the limit, and ended
  NoOutput,     // no answer file
  BadOutput,    // an answer that is no file, or no board
  IllegalMove,  // a board that no legal move of the player makes
};

struct TQueryResult {
  TQueryOutcome Outcome = TQueryOutcome::NoProgram;
  // From the program's start to its end; 0 when it did not start.
  std::uint32_t Ms = 0;
  // After a failure: the start of the answer file as the program left it (at most
  // AnswerHeadBytes), nullopt when no regular file is there.
  std::optional<std::string> Wrote;
  bool Failed() const { return Outcome != TQueryOutcome::Answered; }
};

// The runner's text for a failed move query in the current language (texts 35 to 39; a
// program that is not there cannot be executed); the empty text for an answer or an abort.
std::string FailureText(TQueryOutcome outcome);

class TZolvaApp {
 public:
  explicit TZolvaApp(std::shared_ptr<IProcessLauncher> launcher = SystemProcessLauncher());
  // CreateFor: a runner for the program at `path`.
  explicit TZolvaApp(const std::string& path,
                     std::shared_ptr<IProcessLauncher> launcher = SystemProcessLauncher());
  ~TZolvaApp();
  TZolvaApp(const TZolvaApp&) = delete;
  TZolvaApp& operator=(const TZolvaApp&) = delete;

  void SetProgram(const std::string& path);
  // The launcher of the queries from the next on (a window's sandbox setting); refused,
  // with false, while a query runs.
  bool SetLauncher(std::shared_ptr<IProcessLauncher> launcher);
  // Where the program's exchange files will be: ProgramDir, or its sandbox's view of it,
  // which this prepares.
  std::string QuestionFolder() const;
  // The program and its folder as a query starts them: a held folder's by the folder's
  // name of now (the path given may lead elsewhere by then, and the child cannot share
  // our descriptor).
  struct TStartPlace {
    std::string File;
    std::string Folder;
  };
  TStartPlace StartPlace() const;
  // The info query. Throws TInOutError when an exchange-file step of the referee fails.
  bool QueryAuthor();
  // The move query. On false, LastError says why (empty when aborted). Throws
  // TInOutError only when ZOLVA.SIS or ZOLVA.VAL cannot be cleared before the start:
  // that is the referee's failure, not the contestant's.
  bool MakeMove(std::uint8_t player, TBoard board);
  bool RunProgram(const std::string& file, const std::string& parameters, bool show,
                  std::uint32_t timeout, const std::string& folder);
  bool Abort();

  // What the last QueryAuthor or MakeMove came to.
  const TQueryResult& LastResult() const { return result_; }

  // Runs between wait slices; the windows pass their message processing.
  std::function<void()> ProcessMessages;
  // Used instead of the slices and ProcessMessages when set: waits until `descriptor`
  // is readable (the program has ended; -1 when there is none to wait on) or
  // `milliseconds` have passed, serving the window system's events all the while, and
  // returns early once `stop` reads true after one of them.
  using TEventWait =
      std::function<void(int descriptor, std::uint32_t milliseconds, const bool& stop)>;
  TEventWait WaitServingEvents;

  // The last query's program was still running at the limit, and was ended.
  bool TimedOut() const { return timedOut_; }
  // The program's path, its folder with the trailing separator, and its file name; all
  // empty when no program is set. SetProgram sets them.
  const std::string& ProgramPath() const { return programPath_; }
  const std::string& ProgramDir() const { return programDir_; }
  const std::string& ProgramName() const { return programName_; }
  // When set, the folder the queries run in, opened once (by the roster, for all of its
  // runners): ProgramDir is then only its name.
  const std::shared_ptr<const TFolderHandle>& Folder() const { return folder_; }
  void SetFolder(std::shared_ptr<const TFolderHandle> folder) { folder_ = std::move(folder); }
  // The author line of the last successful info query; a failed one leaves it.
  const std::string& Author() const { return author_; }
  // A query's program is being waited for.
  bool Running() const { return running_; }
  // Abort() ended the last wait.
  bool Aborted() const { return aborted_; }
  // Why the last move query failed, in the language of then: texts 35 to 39; empty after
  // a success, an abort, or with no program set.
  const std::string& LastError() const { return lastError_; }
  // The board of the last move answer.
  const TBoard& ResultBoard() const { return resultBoard_; }
  // Whether the last RunProgram failed to start its program, so a caller can tell
  // "could not be executed" from "wrote no answer" after a failed info query.
  bool StartFailed() const { return startFailed_; }
  // Why it failed to start, when the kit can say more than text 35 does; for standard
  // error and warnings only, never for the game log.
  const std::string& StartRefusal() const { return startRefusal_; }
  // The kit's own words for why the last query got no answer, beside LastError (or the
  // info query's false): StartRefusal when the program did not start, else how it ended
  // without writing ZOLVA.VAL. Empty when there is nothing to add; never for the game log.
  const std::string& FailureReason() const { return failureReason_; }
  // How the program of the last RunProgram ended, as far as the system said.
  const TProcessEnd& LastEnd() const { return lastEnd_; }
  // Milliseconds from the start to the end of the last RunProgram's program; 0 when it
  // could not be started.
  std::uint32_t LastRunMs() const { return lastRunMs_; }
  // How many processes other than the contestant itself the clean-up after the last
  // query found and killed.
  std::uint32_t LastStrayProcesses() const { return lastStrayProcesses_; }
  // The sandbox's limit that the last query's program ran into, for the verdict's details
  // ("it reached the file size limit (64 MiB)"); empty when none.
  const std::string& LastLimit() const { return lastLimit_; }
  // Where the last query's ZOLVA.SIS and ZOLVA.VAL are: ProgramDir, or the program's own
  // view of it in its sandbox (valid while the runner lives), for reports on what it wrote.
  const std::string& ExchangeDir() const { return exchangeDir_; }

 private:
  void ClearExchangeNames();
  // The folder the exchange files are reached in: the held one when set.
  std::string Dir() const;
  bool RunOnce();
  // Sets ExchangeDir: the folder where the exchange files of the program are, its folder
  // or its sandbox's view of it. False when the folder cannot be reached.
  bool EnterExchangeFolder();
  TQueryOutcome Info();
  TQueryOutcome Move(std::uint8_t player, const TBoard& board);
  TQueryOutcome Unanswered() const;
  bool Finish(TQueryOutcome outcome);

  TQueryResult result_;
  bool timedOut_ = false;
  std::string programPath_;
  std::string programDir_;
  std::string programName_;
  std::shared_ptr<const TFolderHandle> folder_;
  std::string author_;
  bool running_ = false;
  bool aborted_ = false;
  IProcessLauncher::Handle processHandle_ = IProcessLauncher::NoProcess;
  std::string lastError_;
  TBoard resultBoard_;
  bool startFailed_ = false;
  std::string startRefusal_;
  std::string failureReason_;
  TProcessEnd lastEnd_;
  std::uint32_t lastRunMs_ = 0;
  std::uint32_t lastStrayProcesses_ = 0;
  std::string lastLimit_;
  std::string exchangeDir_;

  std::shared_ptr<IProcessLauncher> launcher_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zolva
