#include "zolva/QuestionFile.h"

#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"

namespace zolva {

void RequireWritableQuestion(const TZolvaApp& runner) {
  RaiseIfFailed(FolderReachable(runner.ProgramDir), runner.ProgramDir);
  const std::string question = runner.ProgramDir + QuestionFileName;
  RaiseIfFailed(WriteFresh(question, InfoQuestion()), QuestionFileName);
}

}  // namespace zolva
