// The picture of the board: geometry and colours, holes drawn with AND and faces with XOR.
#include <QTest>

#include "ViewTestSupport.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

// Holes are 32 pixels wide at a pitch of 34, which leaves two pixels of board between neighbours.
// Cell (0, 0) covers x 3 to 34 and y 18 to 49; cell (5, 5) starts at (173, 188).
QPoint HoleCorner(int row, int col) { return {col * 34 + 3, row * 34 + 18}; }

// Ignores the alpha byte, so black matches whatever the image stores there.
bool MaskBlackAt(const QImage& mask, int x, int y) { return (mask.pixel(x, y) & 0xffffff) == 0; }

// What a cell must show, worked out pixel by pixel: the board colour ANDed with the
// mask, then XORed with the sprite one pixel to the right.
QRgb ExpectedCellPixel(const TZolvaImage& view, int player, int frame, int x, int y) {
  // AND with black gives 0 and AND with white keeps the board colour. Alpha is left out until the
  // end so that the XOR cannot clear it.
  QRgb value = MaskBlackAt(view.Mask, x, y) ? 0 : (BoardRgb & 0xffffff);
  const QImage& sprite = view.Sprites[player][frame];
  // On a black hole, XOR yields the sprite's own colour. Hole column 0 has no sprite pixel to its
  // left, and sprite column 31 would fall beyond the hole. For an empty cell the test on player
  // comes first, so its sprite is not read.
  if (player != 0 && x >= 1) value ^= sprite.pixel(x - 1, y) & 0xffffff;
  return value | 0xff000000u;
}

}  // namespace

class TestBoardPicture : public QObject {
  Q_OBJECT

 private slots:
  void sizeIsFixed() {
    TZolvaImage view;
    QCOMPARE(view.Picture().size(), QSize(210, 225));
    QCOMPARE(view.size(), QSize(210, 225));
    // Equal minimum and maximum sizes are what stop a layout or a user from resizing the widget.
    QCOMPARE(view.minimumSize(), view.maximumSize());
  }

  void emptyBoardColours_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRgb>("colour");
    // The points sit on both sides of the edges. For example, the hole of cell (0, 0) ends at x
    // 34, columns 35 and 36 are board, and the next hole starts at 37. Its corner (3, 18) still
    // shows board colour, because the disk in mask row 0 begins only at column 12.
    const struct {
      const char* name;
      int x, y;
      QRgb colour;
    } cases[] = {
        {"background top-left", 0, 0, BlackRgb},
        {"pointer strip", 100, 8, BlackRgb},
        {"left of the board", 1, 100, BlackRgb},
        {"right of the board", 207, 100, BlackRgb},
        {"below the board", 100, 222, BlackRgb},
        {"last column, which the rectangles leave out", 209, 100, BlackRgb},
        {"last row, which the rectangles leave out", 100, 224, BlackRgb},
        {"bottom-right corner", 209, 224, BlackRgb},
        {"outline left edge", 2, 100, BlueRgb},
        {"outline right edge", 206, 100, BlueRgb},
        {"outline top edge", 100, 16, BlueRgb},
        {"outline bottom edge", 100, 221, BlueRgb},
        {"outline corner (2, 16)", 2, 16, BlueRgb},
        {"outline corner (206, 16)", 206, 16, BlueRgb},
        {"outline corner (2, 221)", 2, 221, BlueRgb},
        {"outline corner (206, 221)", 206, 221, BlueRgb},
        {"board above the first row of holes", 19, 17, BoardRgb},
        {"board between holes of columns 0 and 1", 35, 34, BoardRgb},
        {"board between holes of columns 0 and 1, second pixel", 36, 34, BoardRgb},
        {"board between rows 0 and 1", 19, 50, BoardRgb},
        {"board right of the last column", 205, 100, BoardRgb},
        {"board below the last row", 19, 220, BoardRgb},
        {"board in a hole's corner, outside its disk", 3, 18, BoardRgb},
        {"hole of cell (0, 0), centre", 19, 34, BlackRgb},
        {"hole of cell (0, 0), left edge", 3, 33, BlackRgb},
        {"hole of cell (0, 0), right edge", 34, 33, BlackRgb},
        {"hole of cell (0, 0), top", 19, 18, BlackRgb},
        {"hole of cell (5, 5), bottom", 5 * 34 + 19, 5 * 34 + 18 + 31, BlackRgb},
        {"hole of cell (5, 5), right edge", 5 * 34 + 3 + 31, 5 * 34 + 34, BlackRgb},
        {"no pointer on a new view", 19, 6, BlackRgb},
    };
    for (const auto& c : cases) QTest::newRow(c.name) << c.x << c.y << c.colour;
  }
  void emptyBoardColours() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QRgb, colour);
    TZolvaImage view;
    QCOMPARE(PixelAt(view, x, y), colour);
  }

  void everyHoleIsTheMask() {
    TZolvaImage view;
    for (int row = 0; row < BoardRows; ++row)
      for (int col = 0; col < BoardCols; ++col)
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x) {
            const QPoint p = HoleCorner(row, col) + QPoint(x, y);
            // The expectation comes from the view's own mask, so this checks where and how the
            // mask is applied and not the shape of the disk.
            const QRgb expected = MaskBlackAt(view.Mask, x, y) ? BlackRgb : BoardRgb;
            if (PixelAt(view, p.x(), p.y()) != expected)
              QFAIL(qPrintable(QStringLiteral("cell (%1, %2), hole pixel (%3, %4)").arg(row).arg(col).arg(x).arg(y)));
          }
  }

  // The rows cover the board's edges and middle as well as frames 7, 8, 12 and 16, whose features
  // may leave the disk's outline.
  void faceIsXoredOnePixelRightOfItsHole_data() {
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("player 1 smile, bottom left") << 1 << 0 << 5 << 0;
    QTest::newRow("player 2 smile, bottom right") << 2 << 0 << 5 << 5;
    QTest::newRow("player 1 sunglasses, top left") << 1 << 16 << 0 << 0;
    QTest::newRow("player 2 sunglasses, top right") << 2 << 16 << 0 << 5;
    QTest::newRow("player 1 yawn, middle") << 1 << 12 << 3 << 2;
    QTest::newRow("player 2 head turned left") << 2 << 7 << 2 << 3;
    QTest::newRow("player 1 head turned right") << 1 << 8 << 4 << 1;
    QTest::newRow("player 2 laugh with red mouth") << 2 << 2 << 1 << 4;
  }
  void faceIsXoredOnePixelRightOfItsHole() {
    QFETCH(int, player);
    QFETCH(int, frame);
    QFETCH(int, row);
    QFETCH(int, col);
    TZolvaImage view;
    TBoard board;
    board.At(row, col) = static_cast<std::uint8_t>(player);
    view.SetBoard(board);
    // The frame is set after SetBoard and written straight into the view, so the picture shows it
    // only after the Repaint that follows.
    view.Frames[row * 6 + col] = static_cast<std::uint8_t>(frame);
    view.Repaint();
    const QPoint corner = HoleCorner(row, col);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (PixelAt(view, corner.x() + x, corner.y() + y) != ExpectedCellPixel(view, player, frame, x, y))
          QFAIL(qPrintable(QStringLiteral("hole pixel (%1, %2)").arg(x).arg(y)));
  }

  // In the middle rows the hole starts at its left edge and the face two pixels later.
  void twoPixelBlackRimLeftOfEveryFace_data() {
    QTest::addColumn<int>("player");
    QTest::addColumn<QRgb>("face");
    QTest::newRow("player 1") << 1 << YellowRgb;
    QTest::newRow("player 2") << 2 << RedRgb;
  }
  void twoPixelBlackRimLeftOfEveryFace() {
    QFETCH(int, player);
    QFETCH(QRgb, face);
    TZolvaImage view;
    TBoard board;
    // A board full of one player's pieces is a finished game, so SetBoard gives it end-of-game
    // faces. That is why the frames are set back to 0 and repainted afterwards.
    board.Cells.fill(static_cast<std::uint8_t>(player));
    view.SetBoard(board);
    view.Frames.fill(0);
    view.Repaint();
    for (int row = 0; row < BoardRows; ++row)
      for (int col = 0; col < BoardCols; ++col)
        for (int y = 12; y <= 19; ++y) {
          // In hole rows 12 to 19 the disk begins at column 0 and the face at its own column 1.
          // Drawn one pixel to the right, the face starts at hole column 2, leaving columns 0 and
          // 1 black.
          const QPoint left = HoleCorner(row, col) + QPoint(0, y);
          const QString where = QStringLiteral("cell (%1, %2), hole row %3").arg(row).arg(col).arg(y);
          // The pixel left of column 0's holes is x 2, the blue outline; for the other columns it
          // is the board between two holes.
          QVERIFY2(PixelAt(view, left.x() - 1, left.y()) == (col == 0 ? BlueRgb : BoardRgb), qPrintable(where));
          QVERIFY2(PixelAt(view, left.x(), left.y()) == BlackRgb, qPrintable(where));
          QVERIFY2(PixelAt(view, left.x() + 1, left.y()) == BlackRgb, qPrintable(where));
          QVERIFY2(PixelAt(view, left.x() + 2, left.y()) == face, qPrintable(where));
        }
  }

  void emptyCellsShowNoFaceWhateverTheirFrame() {
    TZolvaImage fresh;
    TZolvaImage view;
    // Frame 5 has a sprite for both players, so only the empty cells can keep it out of the
    // picture.
    view.Frames.fill(5);
    view.Repaint();
    QCOMPARE(view.Picture(), fresh.Picture());
  }

  void cellValuesOtherThanPlayersShowNoFace() {
    TZolvaImage fresh;
    TZolvaImage view;
    // Written straight into Board, which bypasses SetBoard, so only the painting has to cope with
    // the value.
    view.Board.Cells.fill(7);  // never a real board; the view must not index past its sprites
    view.Repaint();
    QCOMPARE(view.Picture(), fresh.Picture());
  }

  void missingSpriteLeavesTheHoleBlack() {
    TZolvaImage fresh;
    TZolvaImage view;
    // Only this one sprite is removed, so the frames must be 0 when the view repaints, or another
    // sprite would be drawn.
    view.Sprites[1][0] = QImage();
    TBoard board;
    board.At(5, 2) = 1;
    view.SetBoard(board);
    view.Frames.fill(0);
    view.Repaint();
    QCOMPARE(view.Picture(), fresh.Picture());
  }

  void missingMaskLeavesTheBoardWithoutHoles() {
    TZolvaImage view;
    view.Mask = QImage();
    view.Repaint();
    // The centre of hole (0, 0) shows board colour because nothing is ANDed onto it, while the
    // outline is drawn without the mask and stays.
    QCOMPARE(PixelAt(view, 19, 34), BoardRgb);
    QCOMPARE(PixelAt(view, 2, 100), BlueRgb);
  }

  void widgetPaintsThePictureOneToOne() {
    TZolvaImage view;
    TBoard board;
    board.At(5, 0) = 1;
    board.At(5, 1) = 2;
    view.SetBoard(board);
    // The grabbed image is converted because QImage equality includes the format. The sizes must
    // match too, so this holds at a device pixel ratio of 1.
    QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_RGB32), view.Picture());
  }
};

QTEST_MAIN(TestBoardPicture)
#include "tst_board_picture.moc"
