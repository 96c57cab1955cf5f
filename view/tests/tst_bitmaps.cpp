// The 35 embedded bitmaps: their form, the hole's disk, the faces' outline, and
// the faces of player 2 as derived from those of player 1.
#include <QFile>
#include <QTest>

#include "ViewTestSupport.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

// First black column of the disk in rows 0 to 15. The disk is symmetric, so a row is black from
// left to 31 - left: row 0 from 12 to 19, row 15 across all 32 pixels.
constexpr int MaskLeft[16] = {12, 9, 7, 6, 5, 4, 3, 2, 2, 1, 1, 1, 0, 0, 0, 0};
// First column in face colour, with the same symmetry: row 15 runs from 1 to 30. The -1 is no
// column and must not be used as one.
constexpr int FaceLeft[16] = {-1, 12, 9, 8, 6, 5, 4, 4, 3, 2, 2, 2, 1, 1, 1, 1};  // row 0 is empty

// Rows 16 to 31 repeat rows 15 to 0.
int Mirrored(const int (&left)[16], int row) { return left[row < 16 ? row : 31 - row]; }

// The frames whose features may leave the disk's outline.
bool KeepsTheOutline(int frame) { return frame != 7 && frame != 8 && frame != 12 && frame != 16; }

// The resource names carry no extension, so the format is given by name. An image that cannot be
// loaded comes back null.
QImage Load(const QString& name) { return QImage(QStringLiteral(":/bitmaps/") + name, "BMP"); }
QString SpriteName(int player, int frame) {
  return QStringLiteral("S%1_%2").arg(player).arg(frame);
}

// Sets the alpha byte so that the result compares equal to qRgb values, which are opaque.
QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xff000000u; }

// The order counts: the images' colour tables are compared entry by entry, index included.
const QList<QRgb> StandardPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// With outlineOnly, frames 7, 8, 12 and 16 get no row, so a test using it does not see them.
void AddFrameRows(bool outlineOnly = false) {
  QTest::addColumn<int>("frame");
  for (int frame = 0; frame < TZolvaImage::FrameCount; ++frame)
    if (!outlineOnly || KeepsTheOutline(frame))
      QTest::newRow(qPrintable(QStringLiteral("frame %1").arg(frame))) << frame;
}

}  // namespace

class TestBitmaps : public QObject {
  Q_OBJECT

 private slots:
  void maskIsAOneBitBitmap() {
    QFile file(QStringLiteral(":/bitmaps/MASK"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 176 bytes are a 40-byte info header, two palette entries of 4 bytes and 32 rows of 4 bytes:
    // 40 + 8 + 128.
    QCOMPARE(file.size(), 14 + 176);  // the file header, then the bitmap as a resource holds it
    // 62 bytes reach to the end of the palette: 14 + 40 + 8.
    const QByteArray header = file.read(62);
    QCOMPARE(header.left(2), QByteArray("BM"));
    QCOMPARE(int(header[28]), 1);                                          // bits per pixel
    // The palette starts at 54, after both headers, with 4 bytes per colour. The explicit length 8
    // is needed because the literal contains zero bytes, at which a plain string would end.
    QCOMPARE(header.mid(54, 8), QByteArray("\0\0\0\0\xff\xff\xff\0", 8));  // black, then white
    QCOMPARE(Load(QStringLiteral("MASK")).size(), QSize(32, 32));
  }

  void facesAreFourBitBitmapsWithTheStandardPalette_data() {
    QTest::addColumn<QString>("name");
    for (int player = 1; player <= 2; ++player)
      for (int frame = 0; frame < TZolvaImage::FrameCount; ++frame) {
        const QString name = SpriteName(player, frame);
        QTest::newRow(qPrintable(name)) << name;
      }
  }
  void facesAreFourBitBitmapsWithTheStandardPalette() {
    QFETCH(QString, name);
    QFile file(QStringLiteral(":/bitmaps/") + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 616 bytes are the 40-byte info header, 16 palette entries of 4 bytes and 32 rows of 16
    // bytes, two pixels to a byte: 40 + 64 + 512.
    QCOMPARE(file.size(), 14 + 616);
    const QByteArray header = file.read(30);
    QCOMPARE(header.left(2), QByteArray("BM"));
    QCOMPARE(int(header[28]), 4);  // bits per pixel
    const QImage face = Load(name);
    QCOMPARE(face.size(), QSize(32, 32));
    QCOMPARE(face.colorTable(), StandardPalette);
  }

  // In the picture's own format, converted once, with the pixels of the resources.
  void viewLoadsEveryBitmapByName() {
    TZolvaImage view;
    // QImage equality also requires equal formats, so the indexed images from the resources have
    // to be converted before they are compared.
    const auto screenFormat = [](const QImage& image) {
      return image.convertToFormat(QImage::Format_RGB32);
    };
    QCOMPARE(view.Mask.format(), QImage::Format_RGB32);
    QCOMPARE(view.Mask, screenFormat(Load(QStringLiteral("MASK"))));
    for (int player = 1; player <= 2; ++player)
      for (int frame = 0; frame < TZolvaImage::FrameCount; ++frame) {
        QCOMPARE(view.Sprites[player][frame].format(), QImage::Format_RGB32);
        QCOMPARE(view.Sprites[player][frame], screenFormat(Load(SpriteName(player, frame))));
      }
    // Players count from 1 and index Sprites directly, so slot 0, the empty cell's value, holds no
    // image.
    QVERIFY(view.Sprites[0][0].isNull());
  }

  void maskIsTheDisk_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < 32; ++row)
      QTest::newRow(qPrintable(QStringLiteral("row %1").arg(row))) << row;
  }
  void maskIsTheDisk() {
    QFETCH(int, row);
    const QImage mask = Load(QStringLiteral("MASK"));
    const int left = Mirrored(MaskLeft, row);
    for (int x = 0; x < 32; ++x) {
      // Both ends are inclusive. Row 2 has left 7, so columns 7 to 24 must be black and the seven
      // on each side white.
      const bool inside = x >= left && x <= 31 - left;
      QVERIFY2(Rgb(mask, x, row) == (inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255)),
               qPrintable(QString::number(x)));
    }
  }

  void maskHas812BlackPixels() {
    const QImage mask = Load(QStringLiteral("MASK"));
    int black = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) black += Rgb(mask, x, y) == qRgb(0, 0, 0);
    // Follows from MaskLeft: its entries add up to 53, so 16 rows hold 16 * 32 - 2 * 53 = 406
    // black pixels, and the mirrored half doubles that.
    QCOMPARE(black, 812);
  }

  // Everything outside the face's disk is black, and the disk's rim is face colour.
  void faceKeepsTheDiskOutline_data() { AddFrameRows(true); }
  void faceKeepsTheDiskOutline() {
    QFETCH(int, frame);
    for (int player = 1; player <= 2; ++player) {
      const QImage face = Load(SpriteName(player, frame));
      const QRgb skin = player == 1 ? YellowRgb : RedRgb;
      for (int y = 0; y < 32; ++y) {
        // With 16 the span from left to 31 - left is empty, as it would run from 16 to 15, so each
        // pixel of rows 0 and 31 must be black. It also keeps the -1 in FaceLeft from being used.
        const int left = y == 0 || y == 31 ? 16 : Mirrored(FaceLeft, y);
        for (int x = 0; x < 32; ++x) {
          const QString where =
              QStringLiteral("player %1, pixel (%2, %3)").arg(player).arg(x).arg(y);
          // Pixels strictly inside the rim are left unchecked, because eyes and mouth may have
          // other colours there.
          if (x < left || x > 31 - left)
            QVERIFY2(Rgb(face, x, y) == BlackRgb, qPrintable(where));
          else if (x == left || x == 31 - left)
            QVERIFY2(Rgb(face, x, y) == skin, qPrintable(where));
        }
      }
    }
  }

  // The view draws a face one pixel right of its hole; no colour may fall on the board.
  void faceLiesInsideTheHole_data() { AddFrameRows(); }
  void faceLiesInsideTheHole() {
    QFETCH(int, frame);
    const QImage mask = Load(QStringLiteral("MASK"));
    for (int player = 1; player <= 2; ++player) {
      const QImage face = Load(SpriteName(player, frame));
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          // Faces are drawn with XOR, and black changes nothing under XOR, so only coloured pixels
          // need a hole beneath them.
          if (Rgb(face, x, y) == BlackRgb) continue;
          const QString where =
              QStringLiteral("player %1, pixel (%2, %3)").arg(player).arg(x).arg(y);
          // The range test comes first: a coloured pixel in column 31 would land beyond the hole
          // and fails before the mask is read out of bounds.
          QVERIFY2(x + 1 < 32 && Rgb(mask, x + 1, y) == BlackRgb, qPrintable(where));
        }
    }
  }

  void playerOneUsesTheFaceColours_data() { AddFrameRows(); }
  void playerOneUsesTheFaceColours() {
    QFETCH(int, frame);
    const QImage face = Load(SpriteName(1, frame));
    // Red belongs to the features here, while it is the skin colour of player 2.
    const QList<QRgb> allowed = {BlackRgb, YellowRgb, RedRgb, GreyRgb};
    int yellow = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        QVERIFY2(allowed.contains(Rgb(face, x, y)),
                 qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        yellow += Rgb(face, x, y) == YellowRgb;
      }
    QVERIFY(yellow > 400);  // a face, not a few dots
  }

  void playerTwoIsPlayerOneRecoloured_data() { AddFrameRows(); }
  void playerTwoIsPlayerOneRecoloured() {
    QFETCH(int, frame);
    const QImage one = Load(SpriteName(1, frame));
    const QImage two = Load(SpriteName(2, frame));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const QRgb c = Rgb(one, x, y);
        // Only yellow and grey change. Red stays red, so the red parts of a player 1 face merge
        // with the skin in the player 2 version.
        const QRgb expected = c == YellowRgb ? RedRgb : c == GreyRgb ? OliveRgb : c;
        QVERIFY2(Rgb(two, x, y) == expected,
                 qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
      }
  }

  // Only player 1's faces are compared. Yellow and red both end up red for player 2, so a
  // difference between those two colours would be lost there.
  void everyFrameIsADifferentPicture() {
    for (int a = 0; a < TZolvaImage::FrameCount; ++a)
      for (int b = a + 1; b < TZolvaImage::FrameCount; ++b)
        QVERIFY2(Load(SpriteName(1, a)) != Load(SpriteName(1, b)),
                 qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
  }

  void sunglassesHaveTheirGlint() {
    int grey = 0, olive = 0;
    const QImage one = Load(SpriteName(1, 16));
    const QImage two = Load(SpriteName(2, 16));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        grey += Rgb(one, x, y) == GreyRgb;
        olive += Rgb(two, x, y) == OliveRgb;
      }
    // Without this the comparison below would also hold for two images that have no glint at all,
    // with 0 equal to 0.
    QVERIFY(grey > 0);
    QCOMPARE(olive, grey);
  }
};

QTEST_MAIN(TestBitmaps)
#include "tst_bitmaps.moc"
