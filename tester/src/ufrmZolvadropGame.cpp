// The game flow of the main window: New Game, the person's move, the
// contestant's reply, the end of a game, and closing during a run.

#include <QCloseEvent>

#include "WindowParts.h"
#include "zolva/AnswerExcerpt.h"
#include "zolva/TesterTexts.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmChoice.h"
#include "zolva/ufrmZolvadrop.h"

namespace zolva {

using namespace tester;

void TfrmZolvadrop::btnNewGameClick() { mnuNewClick(); }

void TfrmZolvadrop::mnuNewClick() {
  if (busy_ || closing_) return;
  if (Runner.ProgramPath().empty()) {
    Box(Text(TextNeedProgram), Text(TextNeedProgramCaption), QMessageBox::Information);
    mnuChooseClick();
    if (closing_ || Runner.ProgramPath().empty()) return;
  }
  if (HumanSide != 0) {
    if (Box(Text(TextAbortGame), Text(TextAbortGameCaption), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
      return;
    GameOver(Opponent(HumanSide));
  }
  if (!frmChoice) return;
  const int result = frmChoice->ShowModal();
  if (result == TfrmChoice::ResultYes)
    NewGame(1);
  else if (result == TfrmChoice::ResultNo)
    NewGame(2);
}

void TfrmZolvadrop::NewGame(std::uint8_t side) {
  GameBoard = TBoard{};
  ToMove = 1;
  HumanSide = side;
  Moves.clear();
  frmMoveList->SetMoves(Moves);
  ShowBoard();
  BoardView->repaint();
  if (side == 1) {
    SetStatus(Text(TextYourTurn));
    BoardView->WaitForChoice();
    return;
  }
  SetStatus(Text(TextExecuting));
  if (!RunMove()) {
    ContestantFailed(HumanSide);
    return;
  }
  // The opening move cannot end the game, so its outcome is not looked at.
  RecordMove(true, MoveColumn(GameBoard, Runner.ResultBoard()));
  GameBoard = Runner.ResultBoard();
  ShowBoard();
  ToMove = Opponent(ToMove);
  SetStatus(Text(TextYourTurn));
  BoardView->WaitForChoice();
}

void TfrmZolvadrop::BoardColumnChosen(std::int32_t column) {
  // A column only counts while the person is to move: the view may still be
  // waiting after a game was given up.
  if (HumanSide == 0 || ToMove != HumanSide || busy_ || closing_) return;
  if (column < 0 || column >= BoardCols) return;
  const int row = DropRow(GameBoard, column);
  if (row < 0) return;
  GameBoard.At(row, column) = ToMove;
  RecordMove(false, column);
  ShowBoard();
  if (BoardView->Outcome != OutcomeNone) {
    GameOver(BoardView->Outcome);
    return;
  }
  SetStatus(Text(TextExecuting));
  ToMove = Opponent(ToMove);
  if (!RunMove()) {
    ContestantFailed(Opponent(ToMove));
    return;
  }
  RecordMove(true, MoveColumn(GameBoard, Runner.ResultBoard()));
  GameBoard = Runner.ResultBoard();
  ShowBoard();
  ToMove = Opponent(ToMove);
  if (BoardView->Outcome == OutcomeNone) {
    BoardView->WaitForChoice();
    SetStatus(Text(TextYourTurn));
  } else {
    GameOver(BoardView->Outcome);
  }
}

void TfrmZolvadrop::ShowBoard() {
  // The view processes messages when the board decides the game.
  BusyGuard busy(*this);
  BoardView->SetBoard(GameBoard);
}

bool TfrmZolvadrop::RunMove() {
  BusyGuard busy(*this);
  fileError_.clear();
  try {
    return Runner.MakeMove(ToMove, GameBoard);
  } catch (const std::exception& error) {
    // The exchange files could not be prepared: our failure, not the program's.
    fileError_ = QString::fromLocal8Bit(error.what());
    return false;
  }
}

void TfrmZolvadrop::ContestantFailed(std::uint8_t winner) {
  // An aborted run means the window is closing: nothing is reported.
  if (Runner.Aborted() || closing_) return;
  if (!fileError_.isEmpty()) {
    // The game stops without a winner, as after a file error of the tournament.
    Box(fileError_, WindowCaption, QMessageBox::Critical);
    fileError_.clear();
    HumanSide = 0;
    SetStatus(Text(TextClickNewGame));
    return;
  }
  const TQueryOutcome outcome = Runner.LastResult().Outcome;
  if (outcome != TQueryOutcome::NoProgram && outcome != TQueryOutcome::Aborted)
    dialogs_.MessageWithDetails(
        MessageRequest{
            this, WithRefusal(QString::fromStdString(FailureText(outcome)), Runner.StartRefusal()),
            Text(TextStatusCaption), QMessageBox::Information},
        FailureDetails());
  GameOver(winner);
}

QString TfrmZolvadrop::FailureDetails() const {
  const TQueryResult& query = Runner.LastResult();
  QStringList lines{QString::fromStdString(FailureText(query.Outcome))};
  // The kit's own words beside the failure text: a missing execute bit, an exit status.
  if (!Runner.FailureReason().empty())
    lines << QString::fromUtf8(EscapeControlBytes(Runner.FailureReason()));
  // The sandbox's limit it ran into.
  if (!Runner.LastLimit().empty())
    lines << Text(TextLimit).arg(QString::fromStdString(Runner.LastLimit()));
  // A program that could not be started took no time and wrote nothing.
  if (query.Outcome == TQueryOutcome::NotExecuted) return lines.join(QLatin1Char('\n'));
  lines << Text(TextTimeTaken).arg(query.Ms) << Text(TextProgramWrote);
  const std::optional<std::string>& head = query.Wrote;
  if (!head) {
    lines << Text(TextNoOutputFile);
  } else if (head->empty()) {
    lines << Text(TextEmptyFile);
  } else {
    for (const std::string& line : AnswerExcerpt(*head, head->size() == AnswerHeadBytes))
      lines << QString::fromUtf8(line);
  }
  return lines.join(QLatin1Char('\n'));
}

void TfrmZolvadrop::RecordMove(bool byProgram, std::int32_t column) {
  const std::optional<std::uint32_t> time =
      byProgram ? std::optional<std::uint32_t>(Runner.LastRunMs()) : std::nullopt;
  Moves.push_back({ToMove, byProgram, column, time});
  frmMoveList->SetMoves(Moves);
}

void TfrmZolvadrop::GameOver(TOutcome result) {
  if (result == OutcomeNone || closing_) return;
  const int text = result == OutcomeDraw ? TextDraw
                   : result == HumanSide ? TextYouWon
                                         : TextYouLost;
  Box(Text(text), Text(TextGameOverCaption), QMessageBox::Information);
  HumanSide = 0;
  // A game given up while the person was to move leaves no pointer and takes no clicks.
  if (BoardView->Waiting) BoardView->EndChoice();
  SetStatus(Text(TextClickNewGame));
}

void TfrmZolvadrop::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TfrmZolvadrop::FormClose() {
  closing_ = true;
  Runner.Abort();
}

}  // namespace zolva
