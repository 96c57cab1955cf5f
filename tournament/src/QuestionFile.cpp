#include "zolva/QuestionFile.h"

#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"

namespace zolva {

void RequireWritableQuestion(const TZolvaApp& runner) {
  RaiseIfFailed(FolderReachable(runner.ProgramDir()), runner.ProgramDir());
  // In a sandbox the question goes to the program's own layer, never the folder itself.
  const std::string question = runner.QuestionFolder() + QuestionFileName;
  RaiseIfFailed(WriteFresh(question, InfoQuestion()), QuestionFileName);
}

}  // namespace zolva
