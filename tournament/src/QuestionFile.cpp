#include "zolva/QuestionFile.h"

#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"

namespace zolva {

void RequireWritableQuestion(const TZolvaApp& runner) {
  RaiseIfFailed(FolderReachable(runner.ProgramDir()), runner.ProgramDir());
  // In a sandbox the question goes to the program's own layer, never the folder itself.
  const std::string question = runner.QuestionFolder() + QuestionFileName;
  // A question file of ours that the query will write again in place, in a folder where
  // files can be made, says as much as a write would: a one-shot move is spared it.
  if (IsOwnPlainFile(question)) return;
  RaiseIfFailed(WriteFresh(question, InfoQuestion()), QuestionFileName);
}

}  // namespace zolva
