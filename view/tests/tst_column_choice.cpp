// Choosing a column with the mouse: the pointer, the column formula, the four
// states of the view and the rules that decide whether a click counts.
#include <QTest>
#include <vector>

#include "ViewTestSupport.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

// One pixel stands for the whole pointer: row 6 lies between the triangle's top edge at row 3 and
// its tip at row 13, so the probe meets the blue fill and not the navy outline.
bool PointerDrawnOver(const TZolvaImage& view, int col) { return PixelAt(view, ColumnX(col), 6) == BlueRgb; }

int PointersDrawn(const TZolvaImage& view) {
  int count = 0;
  for (int col = 0; col < BoardCols; ++col) count += PointerDrawnOver(view, col);
  return count;
}

// The handler captures this, so a recorder must stay where it is after Attach and outlive the last
// click on the view. It keeps a list so that a choice reported twice shows up as two entries.
struct ChoiceRecorder {
  std::vector<std::int32_t> Columns;
  void Attach(TZolvaImage& view) {
    view.OnColumnChosen = [this](std::int32_t column) { Columns.push_back(column); };
  }
};

enum class ViewState { New, Showing, Choosing, ChoosingSuspended, ShowingLocked };

// Expects a new view. The lock comes last because both SetBoard and WaitForChoice leave the view
// unlocked, which would undo an earlier one.
void EnterState(TZolvaImage& view, ViewState state) {
  switch (state) {
    case ViewState::New: break;
    case ViewState::Showing: view.SetBoard(TBoard{}); break;
    case ViewState::Choosing: view.WaitForChoice(); break;
    case ViewState::ChoosingSuspended:
      view.WaitForChoice();
      view.SetLocked(true);
      break;
    case ViewState::ShowingLocked:
      view.SetBoard(TBoard{});
      view.SetLocked(true);
      break;
  }
}

}  // namespace

// addColumn and QFETCH pass values through Qt's meta-type system, which has to know the enum. The
// macro specialises a Qt template and so must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ViewState)

class TestColumnChoice : public QObject {
  Q_OBJECT

 private slots:
  // The pairs on either side of a boundary fix where a column starts: from column 1 on, column c
  // begins at 34 * c + 3, so 37, 71 and 173 are the first x of columns 1, 2 and 5. Positions
  // further left or right, even outside the view, belong to column 0 or 5.
  void columnFollowsX_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("column");
    const struct {
      const char* name;
      int x, column;
    } cases[] = {
        {"x 0", 0, 0},         {"x 1", 1, 0},          {"x 2, left of the first hole", 2, 0},
        {"x 36, last of column 0", 36, 0},             {"x 37, first of column 1", 37, 1},
        {"x 70, last of column 1", 70, 1},             {"x 71, first of column 2", 71, 2},
        {"x 172, last of column 4", 172, 4},           {"x 173, first of column 5", 173, 5},
        {"x 209, last pixel", 209, 5},                 {"x 400, captured right of the view", 400, 5},
        {"x -1, captured left of the view", -1, 0},    {"x -31, truncates to 0", -31, 0},
        {"x -40, below 0 clamps to 0", -40, 0},        {"x -500", -500, 0},
    };
    for (const auto& c : cases) QTest::newRow(c.name) << c.x << c.column;
  }
  void columnFollowsX() {
    QFETCH(int, x);
    QFETCH(int, column);
    TZolvaImage view;
    MoveMouse(view, ColumnX(column == 3 ? 2 : 3));  // start elsewhere, so the move must change it
    MoveMouse(view, x);
    QCOMPARE(view.PointerColumn, column);
  }

  // A click is accepted only when waiting is true and locked is false. A new view starts out
  // locked, unlike one that has been given a board.
  void statesDecidePointerAndClicks_data() {
    QTest::addColumn<ViewState>("state");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("accepts");
    QTest::newRow("new") << ViewState::New << false << true << false;
    QTest::newRow("showing") << ViewState::Showing << false << false << false;
    QTest::newRow("choosing") << ViewState::Choosing << true << false << true;
    QTest::newRow("choosing, suspended") << ViewState::ChoosingSuspended << true << true << false;
    QTest::newRow("showing, locked") << ViewState::ShowingLocked << false << true << false;
  }
  void statesDecidePointerAndClicks() {
    QFETCH(ViewState, state);
    QFETCH(bool, waiting);
    QFETCH(bool, locked);
    QFETCH(bool, accepts);
    TZolvaImage view;
    ChoiceRecorder chosen;
    chosen.Attach(view);
    EnterState(view, state);
    QCOMPARE(view.Waiting, waiting);
    QCOMPARE(view.Locked, locked);
    MoveMouse(view, ColumnX(2));
    QCOMPARE(PointerDrawnOver(view, 2), accepts);
    QCOMPARE(PointersDrawn(view), accepts ? 1 : 0);
    ReleaseButton(view, ColumnX(2));
    QCOMPARE(chosen.Columns, accepts ? std::vector<std::int32_t>{2} : std::vector<std::int32_t>{});
    QCOMPARE(PointersDrawn(view), 0);
    // Only an accepted click ends the wait. The suspended state gives true && !false, so its
    // choice is still pending; the choosing state gives true && !true, so its choice is over.
    QCOMPARE(view.Waiting, waiting && !accepts);
  }

  void pointerIsTheTriangleOverItsColumn_data() {
    QTest::addColumn<int>("col");
    for (int col = 0; col < BoardCols; ++col) QTest::newRow(qPrintable(QStringLiteral("column %1").arg(col))) << col;
  }
  void pointerIsTheTriangleOverItsColumn() {
    QFETCH(int, col);
    TZolvaImage view;
    view.WaitForChoice();
    MoveMouse(view, ColumnX(col));
    const int left = col * 34;
    // For column 2, left is 68 and the corners are (82, 3), (92, 3) and (87, 13). The navy points
    // lie on the outline, the blue ones inside it and the black ones just outside, so a triangle
    // shifted by one pixel fails.
    const struct {
      int x, y;
      QRgb colour;
    } pixels[] = {
        {left + 14, 3, NavyRgb},  {left + 24, 3, NavyRgb},  {left + 19, 13, NavyRgb}, {left + 19, 3, NavyRgb},
        {left + 19, 6, BlueRgb},  {left + 16, 4, BlueRgb},  {left + 22, 4, BlueRgb},  {left + 19, 11, BlueRgb},
        {left + 13, 3, BlackRgb}, {left + 25, 3, BlackRgb}, {left + 19, 2, BlackRgb}, {left + 19, 14, BlackRgb},
        {left + 15, 10, BlackRgb},
    };
    for (const auto& p : pixels)
      QVERIFY2(PixelAt(view, p.x, p.y) == p.colour, qPrintable(QStringLiteral("pixel (%1, %2)").arg(p.x).arg(p.y)));
    QCOMPARE(PointersDrawn(view), 1);
  }

  void fullColumnShowsNoPointerAndIgnoresClicks() {
    TZolvaImage view;
    ChoiceRecorder chosen;
    chosen.Attach(view);
    // Column 1 is filled from top to bottom. The board has to be set before the wait, since
    // SetBoard would end a choice already under way.
    view.SetBoard(BoardOf({".1....", ".2....", ".1....", ".2....", ".1....", ".2...."}));
    view.WaitForChoice();
    MoveMouse(view, ColumnX(1));
    QCOMPARE(PointersDrawn(view), 0);
    ReleaseButton(view, ColumnX(1));
    QVERIFY(chosen.Columns.empty());
    QVERIFY(view.Waiting);

    MoveMouse(view, ColumnX(3));
    QVERIFY(PointerDrawnOver(view, 3));
    ReleaseButton(view, ColumnX(3));
    // The first release closed the choice, so this second one must add nothing to the list.
    ReleaseButton(view, ColumnX(3));
    QCOMPARE(chosen.Columns, std::vector<std::int32_t>{3});
    QVERIFY(!view.Waiting);
  }

  // The release position differs from the expected column in each row, so a view that took the
  // column from the click itself would fail: releasing over column 4 without a move gives column
  // 0, the value PointerColumn starts with.
  void clickUsesTheColumnOfTheLastMove_data() {
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<bool>("moveBeforeWaiting");
    QTest::addColumn<int>("releaseX");
    QTest::addColumn<int>("column");
    QTest::newRow("never moved: column 0") << QList<int>{} << false << ColumnX(4) << 0;
    QTest::newRow("moved before waiting") << QList<int>{ColumnX(4)} << true << ColumnX(1) << 4;
    QTest::newRow("moved while waiting") << QList<int>{ColumnX(2), ColumnX(5)} << false << ColumnX(0) << 5;
  }
  void clickUsesTheColumnOfTheLastMove() {
    QFETCH(QList<int>, moves);
    QFETCH(bool, moveBeforeWaiting);
    QFETCH(int, releaseX);
    QFETCH(int, column);
    TZolvaImage view;
    ChoiceRecorder chosen;
    chosen.Attach(view);
    if (!moveBeforeWaiting) view.WaitForChoice();
    for (int x : moves) MoveMouse(view, x);
    if (moveBeforeWaiting) view.WaitForChoice();
    ReleaseButton(view, releaseX);
    QCOMPARE(chosen.Columns, std::vector<std::int32_t>{column});
  }

  void onlyTheLeftButtonChooses() {
    TZolvaImage view;
    ChoiceRecorder chosen;
    chosen.Attach(view);
    view.WaitForChoice();
    ReleaseButton(view, ColumnX(0), Qt::RightButton);
    ReleaseButton(view, ColumnX(0), Qt::MiddleButton);
    QVERIFY(chosen.Columns.empty());
    QVERIFY(view.Waiting);
  }

  void realMouseClickChooses() {
    TZolvaImage view;
    ChoiceRecorder chosen;
    chosen.Attach(view);
    view.WaitForChoice();
    // A release takes its column from the last move, so the mouse is moved first. The click itself
    // lands at height 100, far below the pointer: clicks on the board count too.
    MoveMouse(view, ColumnX(3));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(ColumnX(3), 100));
    QCOMPARE(chosen.Columns, std::vector<std::int32_t>{3});
  }

  void lockSuspendsAndUnlockResumesAtTheLastMove() {
    TZolvaImage view;
    ChoiceRecorder chosen;
    chosen.Attach(view);
    view.WaitForChoice();
    MoveMouse(view, ColumnX(3));
    view.SetLocked(true);
    QCOMPARE(PointersDrawn(view), 0);
    ReleaseButton(view, ColumnX(3));
    QVERIFY(chosen.Columns.empty());
    // A move under the lock draws nothing but is remembered: after unlocking, the pointer appears
    // over column 5 with no further move.
    MoveMouse(view, ColumnX(5));
    QCOMPARE(PointersDrawn(view), 0);
    view.SetLocked(false);
    QVERIFY(PointerDrawnOver(view, 5));
    QCOMPARE(PointersDrawn(view), 1);
    ReleaseButton(view, ColumnX(5));
    QCOMPARE(chosen.Columns, std::vector<std::int32_t>{5});
  }

  void setBoardEndsAPendingChoice() {
    TZolvaImage view;
    ChoiceRecorder chosen;
    chosen.Attach(view);
    view.WaitForChoice();
    view.SetLocked(true);
    MoveMouse(view, ColumnX(2));
    // SetBoard clears the wait and the lock together, so the later click finds no choice to answer
    // even though the view is unlocked.
    view.SetBoard(BoardOf({"", "", "", "", "", "1....."}));
    QVERIFY(!view.Waiting);
    QVERIFY(!view.Locked);
    QCOMPARE(PointersDrawn(view), 0);
    ReleaseButton(view, ColumnX(2));
    QVERIFY(chosen.Columns.empty());
  }

  void pointerMovesWithTheMouseAndVanishesOverAFullColumn() {
    TZolvaImage view;
    view.SetBoard(BoardOf({"....2.", "....1.", "....2.", "....1.", "....2.", "....1."}));
    view.WaitForChoice();
    MoveMouse(view, ColumnX(1));
    QVERIFY(PointerDrawnOver(view, 1));
    MoveMouse(view, ColumnX(2));
    QVERIFY(PointerDrawnOver(view, 2));
    QCOMPARE(PointersDrawn(view), 1);
    // Column 4 is full, so the pointer goes out, but the choice stays open and the next move
    // brings it back.
    MoveMouse(view, ColumnX(4));
    QCOMPARE(PointersDrawn(view), 0);
    MoveMouse(view, ColumnX(5));
    QVERIFY(PointerDrawnOver(view, 5));
  }

  // The tester drops the piece and asks for the next move from inside the event.
  void handlerMaySetTheBoardAndWaitAgain() {
    TZolvaImage view;
    int calls = 0;
    view.OnColumnChosen = [&](std::int32_t column) {
      ++calls;
      // The wait must be over before the handler runs. Were it cleared afterwards, the
      // WaitForChoice below would be undone on return and the second click lost.
      QVERIFY(!view.Waiting);
      TBoard board = view.Board;
      // board is a copy, so the view changes only through SetBoard. The piece lands in row 5 of
      // the empty board, and in row 4 on the second call.
      board.At(DropRow(board, column), column) = 1;
      view.SetBoard(board);
      view.WaitForChoice();
    };
    view.WaitForChoice();
    MoveMouse(view, ColumnX(4));
    ReleaseButton(view, ColumnX(4));
    QCOMPARE(calls, 1);
    QCOMPARE(view.Board.At(5, 4), std::uint8_t{1});
    QVERIFY(view.Waiting);
    QVERIFY(PointerDrawnOver(view, 4));
    ReleaseButton(view, ColumnX(4));
    QCOMPARE(calls, 2);
    QCOMPARE(view.Board.At(4, 4), std::uint8_t{1});
  }

  void doubleClickChoosesOnce() {
    TZolvaImage view;
    int calls = 0;
    // The host answers the first click at once and waits again, before the second comes.
    view.OnColumnChosen = [&](std::int32_t) {
      ++calls;
      view.WaitForChoice();
    };
    view.WaitForChoice();
    MoveMouse(view, ColumnX(1));
    ReleaseButton(view, ColumnX(1));
    // Qt delivers a double click as press, release, double-click, release. The view is already
    // waiting again at the second release, so it has to ignore the release that follows a
    // double-click event, or one gesture would make two moves.
    DoubleClickButton(view, ColumnX(1));
    ReleaseButton(view, ColumnX(1));
    QCOMPARE(calls, 1);
    QVERIFY(view.Waiting);
    // The next click is one of its own again.
    ReleaseButton(view, ColumnX(1));
    QCOMPARE(calls, 2);
  }

  void endChoiceHidesThePointerAndIgnoresClicks() {
    TZolvaImage view;
    ChoiceRecorder chosen;
    chosen.Attach(view);
    view.WaitForChoice();
    MoveMouse(view, ColumnX(2));
    QVERIFY(PointerDrawnOver(view, 2));
    view.EndChoice();
    QCOMPARE(PointersDrawn(view), 0);
    // Unlocking brings a suspended choice back, so this proves that EndChoice ended the wait
    // rather than merely hiding the pointer.
    view.SetLocked(false);
    QCOMPARE(PointersDrawn(view), 0);
    ReleaseButton(view, ColumnX(2));
    QVERIFY(chosen.Columns.empty());
  }

  void unassignedHandlerStillEndsTheChoice() {
    TZolvaImage view;
    view.WaitForChoice();
    MoveMouse(view, ColumnX(2));
    ReleaseButton(view, ColumnX(2));
    QVERIFY(!view.Waiting);
    QCOMPARE(PointersDrawn(view), 0);
  }
};

QTEST_MAIN(TestColumnChoice)
#include "tst_column_choice.moc"
