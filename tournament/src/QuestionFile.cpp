#include "zolva/QuestionFile.h"

#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"

namespace zolva {

void RequireWritableQuestion(const TZolvaApp& runner) {
  RaiseIfFailed(ChangeDirectory(runner.ProgramDir), runner.ProgramDir);
  RaiseIfFailed(ClearName(QuestionFileName), QuestionFileName);
  RaiseIfFailed(CreateNew(QuestionFileName, InfoQuestion()), QuestionFileName);
}

}  // namespace zolva
