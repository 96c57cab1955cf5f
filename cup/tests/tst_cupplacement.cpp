// Where the tournament's windows first appear: side by side, inside the screen, and
// over each other only where the screen is too small for them.

#include <QMenuBar>
#include <QScreen>
#include <QtTest>
#include <vector>

#include "CupWindows.h"
#include "zolva/WindowPlacement.h"
#include "zolva/ZolvaLang.h"

using zolva::SideBySide;
using zolva::testing::CupWindows;

namespace {

// The frames of the main, roster and results windows with a usual title bar.
const std::vector<QSize> CupFrames{{458, 300}, {316, 356}, {422, 339}};

std::vector<QRect> Placed(const QRect& screen, const std::vector<QSize>& frames) {
  const std::vector<QPoint> corners = SideBySide(screen, frames);
  std::vector<QRect> placed;
  for (std::size_t i = 0; i < frames.size(); ++i) placed.emplace_back(corners[i], frames[i]);
  return placed;
}

bool Overlap(const std::vector<QRect>& windows) {
  for (std::size_t i = 0; i < windows.size(); ++i)
    for (std::size_t j = i + 1; j < windows.size(); ++j)
      if (windows[i].intersects(windows[j])) return true;
  return false;
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<QSize>)

class CupPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zolva::FillTextTable(); }

  void sideBySide_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<std::vector<QSize>>("frames");
    QTest::addColumn<bool>("apart");  // whether the screen has room for all of them apart
    QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768) << CupFrames << true;
    QTest::newRow("1024 x 768 less a panel at the top") << QRect(0, 27, 1024, 741) << CupFrames
                                                        << true;
    QTest::newRow("1280 x 800") << QRect(0, 0, 1280, 800) << CupFrames << true;
    QTest::newRow("1920 x 1080, all in one row") << QRect(0, 0, 1920, 1080) << CupFrames << true;
    QTest::newRow("second screen right of the first") << QRect(1920, 0, 1366, 768) << CupFrames
                                                      << true;
    QTest::newRow("screen left of the primary") << QRect(-1280, 0, 1280, 1024) << CupFrames
                                                << true;
    QTest::newRow("just wide enough for two columns")
        << QRect(0, 0, 458 + zolva::WindowGap + 422, 356 + zolva::WindowGap + 339) << CupFrames
        << true;
    QTest::newRow("one pixel too narrow for two columns without a gap")
        << QRect(0, 0, 458 + 421, 356 + zolva::WindowGap + 339) << CupFrames
        << false;
    QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << CupFrames << false;
    QTest::newRow("a window larger than the screen")
        << QRect(0, 0, 400, 300) << std::vector<QSize>{{500, 400}, {100, 100}} << false;
  }
  void sideBySide() {
    QFETCH(QRect, screen);
    QFETCH(std::vector<QSize>, frames);
    QFETCH(bool, apart);
    const std::vector<QRect> placed = Placed(screen, frames);
    QCOMPARE(Overlap(placed), !apart);
    for (const QRect& window : placed) {
      // A window larger than the screen keeps its top left corner on it.
      const QRect kept = window.intersected(screen);
      QVERIFY(kept.topLeft() == window.topLeft());
      if (window.width() <= screen.width() && window.height() <= screen.height())
        QVERIFY2(screen.contains(window), qPrintable(QString("%1,%2 %3x%4")
                                                         .arg(window.x())
                                                         .arg(window.y())
                                                         .arg(window.width())
                                                         .arg(window.height())));
    }
    // The main window comes first, at the left.
    for (const QRect& window : placed) QVERIFY(placed[0].left() <= window.left());
  }

  // The real windows on the screen the program opens on.
  void windowsAppearApart() {
    CupWindows cup;
    cup.Competitors.show();
    cup.Results.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cup.Results));
    const QRect screen = cup.Main.screen()->availableGeometry();
    std::vector<QRect> frames;
    for (const QWidget* window :
         std::initializer_list<const QWidget*>{&cup.Main, &cup.Competitors, &cup.Results})
      frames.push_back(window->frameGeometry());
    const bool room = screen.width() >= 1024 && screen.height() >= 740;
    if (room) QVERIFY(!Overlap(frames));
    for (const QRect& frame : frames) QVERIFY(screen.contains(frame.topLeft()));
    // The main window's menu is never under another window.
    const QMenuBar* menu = cup.Main.menuBar();
    const QRect menuOnScreen(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    if (room)
      for (std::size_t i = 1; i < frames.size(); ++i) QVERIFY(!frames[i].intersects(menuOnScreen));
  }
};

QTEST_MAIN(CupPlacementTest)
#include "tst_cupplacement.moc"
