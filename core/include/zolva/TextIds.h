#pragma once
// The ids of the text table (resources/texts.txt), named once for every room: LangText(id)
// gives the text in the current language.

namespace zolva {

// The tester's menu, information lines and status line.
inline constexpr int TextMenu = 1, TextNewGame = 2, TextChoose = 3, TextLanguage = 4, TextQuit = 5,
                     TextHelp = 6, TextAbout = 7, TextProgramLabel = 8, TextAuthorLabel = 9;
inline constexpr int TextClickNewGame = 10, TextYourTurn = 11, TextExecuting = 12;
inline constexpr int TextYouWon = 13, TextYouLost = 14, TextNoAuthor = 15, TextNoProgram = 16;

// The tester's boxes.
inline constexpr int TextHelpBody = 17, TextHelpCaption = 18, TextAboutBody = 19,
                     TextAboutCaption = 20;
inline constexpr int TextNeedProgram = 21, TextNeedProgramCaption = 22;
inline constexpr int TextAbortGame = 23, TextAbortGameCaption = 24;
inline constexpr int TextSureBefore = 25, TextSureAfter = 26, TextSureCaption = 27;
inline constexpr int TextReading = 28, TextGettingInfo = 29, TextWrongFile = 30,
                     TextWrongFileCaption = 31;
inline constexpr int TextStatusCaption = 32, TextDraw = 33, TextGameOverCaption = 34;

// Why a move query failed: the runner's failure texts, also written to GAMES.LOG.
inline constexpr int TextNotExecuted = 35, TextTimedOut = 36, TextNoOutput = 37,
                     TextBadOutput = 38, TextIllegalMove = 39;

// The who-begins dialog.
inline constexpr int TextChoiceCaption = 40, TextChoiceQuestion = 41, TextChoiceYou = 42,
                     TextChoiceProgram = 43;

// The move list and the details of a failed move.
inline constexpr int TextView = 44, TextMoveList = 45;
inline constexpr int TextMoveListCaption = 46, TextMoveListMove = 47, TextMoveListPlayer = 48,
                     TextMoveListColumn = 49, TextMoveListTime = 50, TextMoveListYou = 51,
                     TextMoveListProgram = 52;
inline constexpr int TextTimeTaken = 53, TextProgramWrote = 54, TextNoOutputFile = 55,
                     TextEmptyFile = 56, TextMilliseconds = 57;

// The sandbox: the tester's setting, and the limit in the details of a failed move.
inline constexpr int TextSandbox = 58, TextLimit = 59;

}  // namespace zolva
