#include "zolva/QuestionFile.h"

#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"

namespace zolva {

void RequireWritableQuestion(const TZolvaApp& runner) {
  RaiseIfFailed(FolderReachable(runner.ProgramDir()), runner.ProgramDir());
  const std::string question = runner.ProgramDir() + QuestionFileName;
  RaiseIfFailed(ClearName(question), QuestionFileName);
  RaiseIfFailed(CreateNew(question, InfoQuestion()), QuestionFileName);
}

}  // namespace zolva
