// What reaches the screen: the pixels of the plain drawing of the stored bitmaps, the
// last board of a game before the next one replaces it, and in the end every board set.
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QTest>

#include "ViewTestSupport.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

using FrameArray = std::array<std::uint8_t, BoardCells>;

// The resource names have no extension, so the format is given. A name that does not exist yields
// a null image, which draws nothing, so a wrong name shows as a missing piece and not as an error.
QImage StoredBitmap(const QString& name) {
  return QImage(QStringLiteral(":/bitmaps/") + name, "BMP");
}

// The board drawn straight from the bitmaps as they are stored, converted on every
// draw, with the raster operations and nothing prepared in advance.
QImage PlainDrawing(const TBoard& board, const FrameArray& frames, int pointerColumn) {
  QImage picture(TZolvaImage::PictureWidth, TZolvaImage::PictureHeight, QImage::Format_RGB32);
  QPainter painter(&picture);
  // A QImage created by size holds undefined pixels, so the whole picture has to be filled first.
  painter.fillRect(picture.rect(), QColor(0, 0, 0));
  painter.fillRect(QRect(QPoint(2, 16), QPoint(206, 221)), QColor(0, 0, 136));
  painter.setPen(QColor(0, 0, 255));
  painter.drawPolyline(
      QPolygon({QPoint(2, 221), QPoint(2, 16), QPoint(206, 16), QPoint(206, 221), QPoint(2, 221)}));
  // The AND turns a cell's pixels black where the mask is black and keeps the board where it is
  // white; XOR on black then gives the sprite's own colours. The mask pass must therefore come
  // first, and it covers empty cells too.
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  const QImage mask = StoredBitmap(QStringLiteral("MASK"));
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col)
      painter.drawImage(QPoint(col * 34 + 3, row * 34 + 18), mask);
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col) {
      const int player = board.At(row, col);
      if (player != 1 && player != 2) continue;
      const QImage sprite =
          StoredBitmap(QStringLiteral("S%1_%2").arg(player).arg(frames[row * BoardCols + col]));
      // Sprites sit one pixel to the right of their mask: for row 5, column 5 the mask is at (173,
      // 188) and the sprite at (174, 188).
      painter.drawImage(QPoint(col * 34 + 4, row * 34 + 18), sprite);
    }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (pointerColumn >= 0 && ColumnHasRoom(board, pointerColumn)) {
    const int left = pointerColumn * 34;
    painter.setBrush(QColor(0, 0, 255));
    painter.setPen(QColor(0, 0, 128));
    painter.drawPolygon(
        QPolygon({QPoint(left + 14, 3), QPoint(left + 24, 3), QPoint(left + 19, 13)}));
  }
  return picture;
}

FrameArray FramesBy(int (*frame)(int cell)) {
  FrameArray frames{};
  for (int cell = 0; cell < BoardCells; ++cell)
    frames[cell] = static_cast<std::uint8_t>(frame(cell));
  return frames;
}

// What the display holds of a top-level view.
QImage ScreenPicture(const TZolvaImage& view) {
  // Reads the pixels back from the screen rather than from the widget, so it shows only what has
  // really been put there. Images of different formats compare unequal, hence the conversion.
  return view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

const TBoard Midgame = BoardOf({"", "", "", "..2...", "..12..", "1.2121"});
// Player 1 has four in a row at the left of the bottom row, which makes this a finished game.
const TBoard Won = BoardOf({"", "", "", "222...", "2211..", "11112."});

// A view whose animation never changes a frame: its unscripted draws all give 0, so
// every tick stops at once and the end-of-game faces are the first of each table.
struct StillView {
  // Scripted must be declared first, since members are initialised in order and View is bound to
  // what Scripted holds.
  ScriptedView Scripted;
  TZolvaImage& View = *Scripted.View;
};

}  // namespace

class TestScreenPicture : public QObject {
  Q_OBJECT

 private slots:
  void sameBitsAsThePlainDrawing_data() {
    QTest::addColumn<TBoard>("board");
    QTest::addColumn<FrameArray>("frames");
    QTest::addColumn<int>("pointer");  // -1: not choosing
    const FrameArray smiles{};
    const TBoard full = BoardOf({"121212", "212121", "121212", "212121", "121212", "212121"});
    QTest::newRow("empty board") << TBoard{} << smiles << -1;
    QTest::newRow("midgame, plain smiles") << Midgame << smiles << -1;
    QTest::newRow("midgame, play faces")
        << Midgame << FramesBy([](int cell) { return cell % 13; }) << -1;
    // Cells that are multiples of 5 get frame 16, the rest 13 to 15: cell 30 takes 16 and cell 31
    // takes 13 + 1 = 14.
    QTest::newRow("won, end faces and sunglasses")
        << Won << FramesBy([](int cell) { return cell % 5 == 0 ? 16 : 13 + cell % 3; }) << -1;
    QTest::newRow("full board, draw faces")
        << full << FramesBy([](int cell) { return 9 + cell % 2; }) << -1;
    QTest::newRow("every frame of both players")
        << full << FramesBy([](int cell) { return cell % TZolvaImage::FrameCount; }) << -1;
    QTest::newRow("every frame, the other way round")
        << full << FramesBy([](int cell) { return (cell + 19) % TZolvaImage::FrameCount; }) << -1;
    QTest::newRow("pointer over column 0") << Midgame << smiles << 0;
    QTest::newRow("pointer over column 5") << Midgame << smiles << 5;
    QTest::newRow("pointer over a full column is not drawn")
        << BoardOf({"1", "2", "1", "2", "1", "2"}) << smiles << 0;
  }
  void sameBitsAsThePlainDrawing() {
    QFETCH(TBoard, board);
    QFETCH(FrameArray, frames);
    QFETCH(int, pointer);
    StillView still;
    TZolvaImage& view = still.View;
    view.SetBoard(board);
    if (pointer >= 0) {
      view.WaitForChoice();
      MoveMouse(view, ColumnX(pointer));
    }
    // The frames are overwritten only after the board and the mouse are set, so nothing those
    // calls chose is left; Repaint then brings them into the picture.
    view.Frames = frames;
    view.Repaint();
    const QImage expected = PlainDrawing(board, frames, pointer);
    QCOMPARE(view.Picture(), expected);
    // grab renders the widget through its own painting, so this checks the way from the picture to
    // the widget as well.
    QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
  }

  void finishedBoardReachesTheScreenBeforeTheNextGame() {
    StillView still;
    TZolvaImage& view = still.View;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(ScreenPicture(view), view.Picture());
    // A whole game within one display refresh: no event is handled in between.
    view.SetBoard(Midgame);
    view.SetBoard(Won);
    const QImage finished = view.Picture();
    // Guards the checks below: the picture must already have moved on from Midgame.
    QVERIFY(finished != PlainDrawing(Midgame, FrameArray{}, -1));
    view.SetBoard(TBoard{});
    // QCOMPARE and not QTRY_COMPARE, which would run the event loop: SetBoard itself must have put
    // the finished board on the screen before it returned.
    QCOMPARE(ScreenPicture(view), finished);
    QTRY_COMPARE(ScreenPicture(view), view.Picture());
    QCOMPARE(view.Picture(), PlainDrawing(TBoard{}, FrameArray{}, -1));
  }

  void screenCatchesUpWithTheLastBoard_data() {
    QTest::addColumn<QList<TBoard>>("boards");
    QTest::newRow("one board") << QList<TBoard>{Midgame};
    QTest::newRow("a burst of boards")
        << QList<TBoard>{TBoard{}, BoardOf({"", "", "", "", "", "1"}), Midgame};
    QTest::newRow("a finished game, then the next game's first move")
        << QList<TBoard>{Won, TBoard{}, BoardOf({"", "", "", "", "", "..1"})};
  }
  void screenCatchesUpWithTheLastBoard() {
    QFETCH(QList<TBoard>, boards);
    StillView still;
    TZolvaImage& view = still.View;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // No events are handled between the boards here, so the screen is only required to end on the
    // last one.
    for (const TBoard& board : boards) view.SetBoard(board);
    QCOMPARE(view.Board, boards.last());
    QTRY_COMPARE(ScreenPicture(view), view.Picture());
  }

  // The same step from a finished to an empty board as above, but with the view never shown:
  // SetBoard must not depend on a visible window to take the new board.
  void hiddenViewTakesBoardsWithoutShowingThem() {
    StillView still;
    TZolvaImage& view = still.View;
    view.SetBoard(Won);
    view.SetBoard(TBoard{});
    QCOMPARE(view.Picture(), PlainDrawing(TBoard{}, FrameArray{}, -1));
  }
};

QTEST_MAIN(TestScreenPicture)
#include "tst_screen_picture.moc"
