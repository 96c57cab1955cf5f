#pragma once
// The question file as the front ends without a window check it before they ask.

#include "zolva/ZolvaApp.h"

namespace zolva {

// Writes the runner's ZOLVA.SIS (the info question) as a query would, unless a file there
// passes IsOwnPlainFile (the query writes into it in place); a TInOutError
// naming the file when that fails, so that an unwritable folder is a file error of the
// referee's rather than a game the program loses (the move query itself goes on after a
// failed write, as the windows need it to).
void RequireWritableQuestion(const TZolvaApp& runner);

}  // namespace zolva
