// The faces' animation: the tick rule with its draws in order, and the
// end-of-game faces that a finished board freezes.
#include <QTest>
#include <set>

#include "ViewTestSupport.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

using Draws = QList<QPair<int, int>>;  // (n, value) of each Random(n), in order
using CellFrames = QList<QPair<int, int>>;  // (cell, frame)

// Each table is indexed by the number a cell draws at the end of a game: Random(4) for
// WinnerFrames, Random(3) for LoserFrames, Random(2) for DrawFrames. The order of the entries is
// therefore part of what the tests expect. A drawn 2 means frame 3 for a winner's piece but frame
// 15 for a loser's.
constexpr std::uint8_t WinnerFrames[] = {0, 2, 3, 4};
constexpr std::uint8_t LoserFrames[] = {13, 14, 15};
constexpr std::uint8_t DrawFrames[] = {9, 10};

using FrameArray = std::array<std::uint8_t, BoardCells>;

// Row-major index into Frames and the board, so counting cells upwards walks them in row order.
// Cell(2, 3) is 15.
int Cell(int row, int col) { return row * 6 + col; }

// Pieces on the bottom two rows and nowhere four in a line, so the game goes on.
TBoard TwoRowBoard() { return BoardOf({"", "", "", "", "212121", "121212"}); }

// Appends to the script and removes nothing, so several calls queue up. The view has to ask for
// the ranges in exactly this order.
void Script(TScriptedRandom& random, const Draws& draws) {
  for (const auto& [n, value] : draws) random.Push(n, value);
}

// Cells that are not listed get frame 0; the empty braces are what zero the array.
FrameArray FramesWith(const CellFrames& cells) {
  FrameArray frames{};
  for (const auto& [cell, frame] : cells) frames[cell] = static_cast<std::uint8_t>(frame);
  return frames;
}

// The value each cell draws at the end of a game in these tests: varied, and
// within range for both Random(3) and Random(4).
int EndDraw(int cell, int n) { return (cell * 7 + 1) % n; }

// One draw per cell in row order: Random(4) for the winner's pieces, Random(3) for
// every other cell, Random(2) for every cell of a draw.
void ScriptEndFaces(TScriptedRandom& random, const TBoard& board) {
  // The board must be finished. A winner's outcome equals the digit of that player's pieces, which
  // is why the cells can be compared with it directly.
  const TOutcome outcome = EvaluateBoard(board).Outcome;
  for (int cell = 0; cell < BoardCells; ++cell) {
    // The draw is tested first, since no cell belongs to a winner then. Pieces on the winning line
    // also take a Random(4), although winFaces expects frame 16 there whatever the number is.
    const int n = outcome == OutcomeDraw ? 2 : board[cell] == outcome ? 4 : 3;
    // For cell 24 of WinRows, a loser's piece, this queues Random(3) with (24 * 7 + 1) % 3 = 1,
    // which selects LoserFrames[1], frame 14.
    random.Push(n, EndDraw(cell, n));
  }
}

// WinRows has four 1s from column 0 of the bottom row against only three 2s. DrawRows fills every
// cell, and its blocks of two keep each row, column and diagonal short of four.
const QStringList WinRows = {"", "", "", "", "222...", "1111.."};
const QStringList DrawRows = {"112211", "221122", "112211", "221122", "112211", "221122"};

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here a
// failure ends the test slot itself and is reported at the slot's own line.
#define VERIFY_SCRIPT_USED(random) \
  QVERIFY2((random).Problems().isEmpty(), qPrintable((random).Problems().join("; ")))

}  // namespace

// There are no fields, so nothing carries over from one slot to the next; views and scripts are
// local to the slots.
class TestAnimation : public QObject {
  Q_OBJECT

 private slots:
  void timerRunsEvery200msFromCreation() {
    TZolvaImage view;
    QCOMPARE(view.Timer->interval(), 200);
    QVERIFY(view.Timer->isActive());
    QVERIFY(view.Timer->parent() == &view);
    for (std::uint8_t frame : view.Frames) QCOMPARE(frame, std::uint8_t{0});
  }

  // The draws of a tick come in this order: Random(2) decides whether anything happens; one
  // Random(2) for each cell at 11 or 12 ends its short expression; Random(10) gives k; two
  // Random(6) give row and column; and a random frame takes a final Random(11). Winks need frame 0
  // or 3 to start from, yawns need 9 or 10.
  void tick_data() {
    QTest::addColumn<CellFrames>("before");
    QTest::addColumn<Draws>("draws");
    QTest::addColumn<CellFrames>("after");
    QTest::addColumn<bool>("redraws");
    // The running wink must survive: a first draw of 0 leaves before short expressions are ended,
    // so no second number is asked for.
    QTest::newRow("first draw 0: nothing at all") << CellFrames{{Cell(1, 1), 11}} << Draws{{2, 0}}
                                                  << CellFrames{{Cell(1, 1), 11}} << false;
    // Traced: 1 lets the tick go on, k is 0, row 2 and column 3 give cell 15, and the last draw
    // makes its frame 7.
    QTest::newRow("k 0: random frame") << CellFrames{} << Draws{{2, 1}, {10, 0}, {6, 2}, {6, 3}, {11, 7}}
                                       << CellFrames{{Cell(2, 3), 7}} << true;
    QTest::newRow("k 6: random frame, up to 10")
        << CellFrames{} << Draws{{2, 1}, {10, 6}, {6, 5}, {6, 0}, {11, 10}} << CellFrames{{Cell(5, 0), 10}} << true;
    QTest::newRow("k 7: wink from 0") << CellFrames{} << Draws{{2, 1}, {10, 7}, {6, 1}, {6, 4}}
                                      << CellFrames{{Cell(1, 4), 11}} << true;
    QTest::newRow("k 8: wink from 3") << CellFrames{{Cell(4, 4), 3}} << Draws{{2, 1}, {10, 8}, {6, 4}, {6, 4}}
                                      << CellFrames{{Cell(4, 4), 11}} << true;
    // The frames stay the same, yet a redraw is expected: it depends on the first draw and not on
    // whether a frame changed.
    QTest::newRow("k 7: no wink from 9, still redraws")
        << CellFrames{{Cell(0, 0), 9}} << Draws{{2, 1}, {10, 7}, {6, 0}, {6, 0}} << CellFrames{{Cell(0, 0), 9}}
        << true;
    QTest::newRow("k 8: no wink from 4") << CellFrames{{Cell(3, 2), 4}} << Draws{{2, 1}, {10, 8}, {6, 3}, {6, 2}}
                                         << CellFrames{{Cell(3, 2), 4}} << true;
    QTest::newRow("k 9: yawn from 9") << CellFrames{{Cell(3, 3), 9}} << Draws{{2, 1}, {10, 9}, {6, 3}, {6, 3}}
                                      << CellFrames{{Cell(3, 3), 12}} << true;
    QTest::newRow("k 9: yawn from 10") << CellFrames{{Cell(0, 5), 10}} << Draws{{2, 1}, {10, 9}, {6, 0}, {6, 5}}
                                       << CellFrames{{Cell(0, 5), 12}} << true;
    QTest::newRow("k 9: no yawn from 0, still redraws")
        << CellFrames{} << Draws{{2, 1}, {10, 9}, {6, 0}, {6, 0}} << CellFrames{} << true;
    // The wink draws 1 and becomes 3, the yawn draws 0 and becomes 9. Then k 0 picks (1, 2) and
    // overwrites the 3 with 4, so only the yawn's ending is still visible afterwards.
    QTest::newRow("wink ends as 3, yawn as 9, before the change that picks the winker again")
        << CellFrames{{Cell(1, 2), 11}, {Cell(4, 0), 12}}
        << Draws{{2, 1}, {2, 1}, {2, 0}, {10, 0}, {6, 1}, {6, 2}, {11, 4}}
        << CellFrames{{Cell(1, 2), 4}, {Cell(4, 0), 9}} << true;
    // The unequal draws reveal the order. The yawn in cell 5 takes the 1 and the wink in cell 30
    // the 0, which ends it as 0; in the opposite order the wink would end as 3.
    QTest::newRow("short expressions end in row order: yawn at (0, 5) first, then wink at (5, 0)")
        << CellFrames{{Cell(0, 5), 12}, {Cell(5, 0), 11}}
        << Draws{{2, 1}, {2, 1}, {2, 0}, {10, 9}, {6, 0}, {6, 5}}
        << CellFrames{{Cell(0, 5), 12}, {Cell(5, 0), 0}} << true;
    // Frame 11 drops to 0 on the second draw, which makes the cell eligible for k 7, and it
    // returns to 11.
    QTest::newRow("an ended wink may wink again in the same tick")
        << CellFrames{{Cell(2, 2), 11}} << Draws{{2, 1}, {2, 0}, {10, 7}, {6, 2}, {6, 2}}
        << CellFrames{{Cell(2, 2), 11}} << true;
  }
  void tick() {
    QFETCH(CellFrames, before);
    QFETCH(Draws, draws);
    QFETCH(CellFrames, after);
    QFETCH(bool, redraws);
    ScriptedView scripted;
    TZolvaImage& view = *scripted.View;
    // The tick under test is the direct call below; one from the timer would use up scripted
    // numbers.
    view.Timer->stop();
    view.SetBoard(TwoRowBoard());
    view.Frames = FramesWith(before);
    view.Repaint();
    // A change the picture does not show yet: it shows only if the tick redraws.
    const int stale = Cell(5, 5);
    // Cell (5, 5) holds a piece, so its frame is visible, and no data row touches it. Frame 5 is
    // not a short expression, so it adds no draw to the script.
    view.Frames[stale] = 5;
    const QImage pictureBefore = view.Picture();

    Script(*scripted.Random, draws);
    view.AnimateTick();
    VERIFY_SCRIPT_USED(*scripted.Random);

    auto expected = FramesWith(after);
    expected[stale] = 5;
    QCOMPARE(view.Frames, expected);
    const QImage pictureAfter = view.Picture();
    // The picture was copied before this repaint. If the two are equal, the tick had already drawn
    // the current frames, the stale cell included.
    view.Repaint();
    QCOMPARE(pictureAfter == view.Picture(), redraws);
    QCOMPARE(pictureAfter == pictureBefore, !redraws);
  }

  // Frames 13 to 16 belong to finished boards, so 12 is the limit while a game goes on. At most
  // one wink or yawn exists because a tick ends the running ones before it can start another.
  void playKeepsFramesWithinRangeAndOneShortExpression() {
    TZolvaImage view;
    view.Timer->stop();
    view.SetBoard(TwoRowBoard());
    for (int tick = 0; tick < 5000; ++tick) {
      view.AnimateTick();
      int shortExpressions = 0;
      for (std::uint8_t frame : view.Frames) {
        QVERIFY(frame <= 12);
        shortExpressions += frame == 11 || frame == 12;
      }
      QVERIFY(shortExpressions <= 1);
    }
  }

  // For each n, all values from 0 to n - 1 must turn up and no others. With 2000 uniform draws,
  // the chance of missing even one of 11 values is negligible.
  void clockSeededRandomIsUniformInRange() {
    auto random = ClockSeededRandom();
    for (int n : {1, 2, 3, 4, 6, 10, 11}) {
      std::set<int> seen;
      for (int i = 0; i < 2000; ++i) {
        const int value = random->Random(n);
        QVERIFY(value >= 0 && value < n);
        seen.insert(value);
      }
      QCOMPARE(static_cast<int>(seen.size()), n);
    }
  }

  // The line column lists the whole run through the winning four, so runs of five or six expect
  // frame 16 on all their pieces.
  void winFaces_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("winner");
    QTest::addColumn<QList<int>>("line");
    QTest::newRow("horizontal run of five from column 0")
        << QStringList{"", "", "", "", "22.22.", "11111."} << 1
        << QList<int>{Cell(5, 0), Cell(5, 1), Cell(5, 2), Cell(5, 3), Cell(5, 4)};
    QTest::newRow("horizontal run of six")
        << QStringList{"", "", "", "", "22.222", "111111"} << 1
        << QList<int>{Cell(5, 0), Cell(5, 1), Cell(5, 2), Cell(5, 3), Cell(5, 4), Cell(5, 5)};
    QTest::newRow("horizontal four, a loser's piece after it")
        << QStringList{"", "", "", "", "..222.", ".11112"} << 1
        << QList<int>{Cell(5, 1), Cell(5, 2), Cell(5, 3), Cell(5, 4)};
    QTest::newRow("vertical four of player 2 ends at the bottom")
        << QStringList{"", "", "..2...", "..2...", "1.2...", "1.2.11"} << 2
        << QList<int>{Cell(2, 2), Cell(3, 2), Cell(4, 2), Cell(5, 2)};
    QTest::newRow("vertical five from the top")
        << QStringList{"2.....", "2.....", "2.....", "2.....", "21....", "111.1."} << 2
        << QList<int>{Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(3, 0), Cell(4, 0)};
    QTest::newRow("down-right diagonal running on to the corner")
        << QStringList{"1.....", "21....", "121...", "2121..", "12121.", "121211"} << 1
        << QList<int>{Cell(0, 0), Cell(1, 1), Cell(2, 2), Cell(3, 3), Cell(4, 4), Cell(5, 5)};
    QTest::newRow("down-left diagonal")
        << QStringList{"", "", ".....2", "....21", "...211", "..2112"} << 2
        << QList<int>{Cell(2, 5), Cell(3, 4), Cell(4, 3), Cell(5, 2)};
  }
  void winFaces() {
    QFETCH(QStringList, rows);
    QFETCH(int, winner);
    QFETCH(QList<int>, line);
    ScriptedView scripted;
    TZolvaImage& view = *scripted.View;
    const TBoard board = BoardOf(rows);
    ScriptEndFaces(*scripted.Random, board);
    view.SetBoard(board);
    VERIFY_SCRIPT_USED(*scripted.Random);
    QCOMPARE(int(view.Outcome), winner);
    QVERIFY(!view.Timer->isActive());
    for (int cell = 0; cell < BoardCells; ++cell) {
      // The line is tested first because its cells also hold the winner's pieces. Empty cells
      // count as the loser's. In the down-left row, the 2 at cell 35 lies off the line: (35 * 7 +
      // 1) % 4 = 2 gives WinnerFrames[2], frame 3.
      const int expected = line.contains(cell)      ? 16
                           : board[cell] == winner ? WinnerFrames[EndDraw(cell, 4)]
                                                   : LoserFrames[EndDraw(cell, 3)];
      QVERIFY2(view.Frames[cell] == expected,
               qPrintable(QStringLiteral("cell %1: frame %2, expected %3").arg(cell).arg(view.Frames[cell]).arg(expected)));
    }
  }

  void drawFaces() {
    ScriptedView scripted;
    TZolvaImage& view = *scripted.View;
    ScriptEndFaces(*scripted.Random, BoardOf(DrawRows));
    view.SetBoard(BoardOf(DrawRows));
    VERIFY_SCRIPT_USED(*scripted.Random);
    QCOMPARE(int(view.Outcome), 3);
    QVERIFY(!view.Timer->isActive());
    // EndDraw(cell, 2) is 1 for even cells and 0 for odd ones, so frames 10 and 9 alternate.
    for (int cell = 0; cell < BoardCells; ++cell) QCOMPARE(int(view.Frames[cell]), int(DrawFrames[EndDraw(cell, 2)]));
  }

  void finishedBoardsLetMessagesRunOnceWithTheTimerStopped_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("calls");
    QTest::newRow("game goes on") << QStringList{"", "", "", "", "", "1....."} << 0;
    QTest::newRow("win") << WinRows << 1;
    QTest::newRow("draw") << DrawRows << 1;
  }
  void finishedBoardsLetMessagesRunOnceWithTheTimerStopped() {
    QFETCH(QStringList, rows);
    QFETCH(int, calls);
    int called = 0;
    // The callback captures this pointer by reference before the view exists; it must be set
    // before the first SetBoard, since the callback dereferences it.
    TZolvaImage* view = nullptr;
    bool timerRanDuringMessages = false;
    bool facesSetBeforeMessages = false;
    ScriptedView scripted([&] {
      ++called;
      timerRanDuringMessages |= view->Timer->isActive();
      for (std::uint8_t frame : view->Frames) facesSetBeforeMessages |= frame != 7;
    });
    view = scripted.View.get();
    // No end-of-game face uses frame 7, so any other value seen by the callback means the faces
    // were set before the messages ran.
    view->Frames.fill(7);
    const TBoard board = BoardOf(rows);
    // For the unfinished board the script stays empty, so a single draw by SetBoard would be
    // reported.
    if (calls) ScriptEndFaces(*scripted.Random, board);
    view->SetBoard(board);
    VERIFY_SCRIPT_USED(*scripted.Random);
    QCOMPARE(called, calls);
    QVERIFY(!timerRanDuringMessages);
    QVERIFY(!facesSetBeforeMessages);
  }

  void finishedBoardStaysFrozenUntilTheNextGame() {
    ScriptedView scripted;
    TZolvaImage& view = *scripted.View;
    const TBoard win = BoardOf(WinRows);
    ScriptEndFaces(*scripted.Random, win);
    view.SetBoard(win);
    const FrameArray faces = view.Frames;
    const QImage picture = view.Picture();
    QTest::qWait(500);  // two intervals of the timer, had it kept running
    // A tick during the wait would have asked for a number that is not in the script, so this
    // catches it even if no frame changed.
    VERIFY_SCRIPT_USED(*scripted.Random);
    QCOMPARE(view.Frames, faces);
    QCOMPARE(view.Picture(), picture);

    // An empty board after a finished one restarts the timer and resets the frames to 0, which
    // makes the picture equal to a new view's.
    view.SetBoard(TBoard{});
    QVERIFY(view.Timer->isActive());
    QCOMPARE(view.Frames, FrameArray{});
    QCOMPARE(view.Picture(), TZolvaImage().Picture());
  }

  void boardThatGoesOnKeepsTheRunningFrames() {
    ScriptedView scripted;
    TZolvaImage& view = *scripted.View;
    // Both cells are empty when their frames are set: running frames belong to cells, whether or
    // not a piece is there. They are reset only when the board before was finished, so the
    // abandoned game below keeps them.
    view.Frames[Cell(5, 3)] = 8;
    view.Frames[Cell(0, 0)] = 12;
    const FrameArray frames = view.Frames;
    view.SetBoard(BoardOf({"", "", "", "", "", "...1.."}));
    QCOMPARE(view.Frames, frames);
    QVERIFY(view.Timer->isActive());
    view.SetBoard(TBoard{});  // a new game after an abandoned one
    QCOMPARE(view.Frames, frames);
  }

  void secondFinishedBoardDrawsTheFacesAnew() {
    int called = 0;
    ScriptedView scripted([&] { ++called; });
    TZolvaImage& view = *scripted.View;
    const TBoard win = BoardOf(WinRows);
    ScriptEndFaces(*scripted.Random, win);
    view.SetBoard(win);
    // A constant 1 gives DrawFrames[1], frame 10, in all cells. No face of a win has that number,
    // so a leftover from the first board would show.
    for (int cell = 0; cell < BoardCells; ++cell) scripted.Random->Push(2, 1);
    view.SetBoard(BoardOf(DrawRows));
    VERIFY_SCRIPT_USED(*scripted.Random);
    QCOMPARE(called, 2);
    for (std::uint8_t frame : view.Frames) QCOMPARE(frame, std::uint8_t{10});
  }

  // A board set while the messages run is the one shown; the older finished board
  // must not paint its faces over it afterwards.
  void boardSetWhileMessagesRunWins() {
    TZolvaImage* view = nullptr;
    bool nested = false;
    ScriptedView scripted([&] {
      if (nested) return;
      nested = true;
      view->SetBoard(TBoard{});
    });
    view = scripted.View.get();
    // Nothing is scripted although this board is a win: the nested SetBoard replaces it during the
    // messages, and the outer call must then draw no numbers at all.
    view->SetBoard(BoardOf(WinRows));
    VERIFY_SCRIPT_USED(*scripted.Random);
    QCOMPARE(int(view->Outcome), 0);
    QCOMPARE(view->Board, TBoard{});
    QCOMPARE(view->Frames, FrameArray{});
    QVERIFY(view->Timer->isActive());
  }

  void timerTicksAnimateTheFaces() {
    TZolvaImage view;
    view.SetBoard(TwoRowBoard());
    // The macro runs the event loop while it waits, which is what lets the real timer fire. About
    // half the ticks do nothing, so the limit leaves room for some 100 of them.
    QTRY_VERIFY_WITH_TIMEOUT(view.Frames != FrameArray{}, 20000);
  }
};

// Creates the QApplication that widgets need. The moc file is included after it because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAnimation)
#include "tst_animation.moc"
