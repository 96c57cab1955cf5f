#pragma once
// Shared by the board view's tests: boards from text, a scripted random source,
// mouse messages and pixel colours.

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <deque>
#include <utility>

#include "zolva/ZolvaImage.h"

namespace zolva::testing {

inline const QRgb BlackRgb = qRgb(0, 0, 0);
inline const QRgb BoardRgb = qRgb(0, 0, 136);
inline const QRgb BlueRgb = qRgb(0, 0, 255);
inline const QRgb NavyRgb = qRgb(0, 0, 128);
inline const QRgb YellowRgb = qRgb(255, 255, 0);
inline const QRgb RedRgb = qRgb(255, 0, 0);
inline const QRgb GreyRgb = qRgb(128, 128, 128);
inline const QRgb OliveRgb = qRgb(128, 128, 0);

// Six rows from the top; '.' empty, '1' and '2' the players' pieces.
inline TBoard BoardOf(const QStringList& rows) {
  TBoard board;
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col) {
      const QString line = rows.value(row);
      const QChar c = col < line.size() ? line[col] : QChar(u'.');
      board.At(row, col) = c == u'.' ? 0 : static_cast<std::uint8_t>(c.digitValue());
    }
  return board;
}

// Hands out scripted numbers and records every call whose range differs from the
// script, or that comes after the script has run out.
class TScriptedRandom final : public TRandomSource {
 public:
  struct Draw {
    int N;
    int Value;
  };

  void Push(int n, int value) { script_.push_back({n, value}); }
  void Push(std::initializer_list<Draw> draws) { script_.insert(script_.end(), draws); }

  int Random(int n) override {
    if (script_.empty()) {
      problems_ << QStringLiteral("unscripted Random(%1)").arg(n);
      return 0;
    }
    const Draw draw = script_.front();
    script_.pop_front();
    if (draw.N != n) problems_ << QStringLiteral("Random(%1) where Random(%2) was scripted").arg(n).arg(draw.N);
    return draw.Value;
  }

  // Empty when every call matched the script and the script is used up.
  QStringList Problems() const {
    QStringList all = problems_;
    if (!script_.empty()) all << QStringLiteral("%1 scripted numbers left over").arg(script_.size());
    return all;
  }

 private:
  std::deque<Draw> script_;
  QStringList problems_;
};

// A view with a scripted random source. Its timer runs, but ticks only reach it
// while a test lets events run.
struct ScriptedView {
  TScriptedRandom* Random;
  std::unique_ptr<TZolvaImage> View;

  explicit ScriptedView(std::function<void()> processMessages = {}) {
    auto random = std::make_unique<TScriptedRandom>();
    Random = random.get();
    View = std::make_unique<TZolvaImage>(nullptr, std::move(random), std::move(processMessages));
  }
};

inline void MoveMouse(QWidget& view, int x) {
  const QPointF pos(x, 8);
  QMouseEvent move(QEvent::MouseMove, pos, view.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
}

inline void ReleaseButton(QWidget& view, int x, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF pos(x, 100);
  QMouseEvent release(QEvent::MouseButtonRelease, pos, view.mapToGlobal(pos), button, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&view, &release);
}

// The second press of a double-click, as the window system delivers it.
inline void DoubleClickButton(QWidget& view, int x) {
  const QPointF pos(x, 100);
  QMouseEvent press(QEvent::MouseButtonDblClick, pos, view.mapToGlobal(pos), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &press);
}

inline int ColumnX(int col) { return col * 34 + 19; }

inline QRgb PixelAt(const TZolvaImage& view, int x, int y) { return view.Picture().pixel(x, y) | 0xff000000u; }

}  // namespace zolva::testing
