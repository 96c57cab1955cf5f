#include "zolva/QuestionFile.h"

#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"

namespace zolva {

void RequireWritableQuestion(const TZolvaApp& runner) {
  RaiseIfFailed(ChangeDirectory(runner.ProgramDir), runner.ProgramDir);
  // In a sandbox the question goes to the program's own layer, never the folder itself.
  const std::string folder = runner.QuestionFolder();
  if (folder != runner.ProgramDir) RaiseIfFailed(ChangeDirectory(folder), runner.ProgramDir);
  RaiseIfFailed(ClearName(QuestionFileName), QuestionFileName);
  RaiseIfFailed(CreateNew(QuestionFileName, InfoQuestion()), QuestionFileName);
  if (folder != runner.ProgramDir) ChangeDirectory(runner.ProgramDir);
}

}  // namespace zolva
