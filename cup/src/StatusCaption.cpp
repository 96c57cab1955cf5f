#include "zolva/StatusCaption.h"

#include <QPainter>
#include <QStyle>

namespace zolva {

TStatusCaption::TStatusCaption(QWidget* parent) : QLabel(parent) {
  // Author lines reach the status text: never read as rich text.
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize TStatusCaption::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

QSize TStatusCaption::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QString TStatusCaption::ShownText() const {
  // One line: a line break in outside text would otherwise be drawn as a second line.
  QString line = text();
  line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
}

void TStatusCaption::paintEvent(QPaintEvent*) {
  // A cut caption can still be read whole in its tip.
  const QString shown = ShownText();
  setToolTip(shown == text() ? QString() : text());
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                        isEnabled(), shown, foregroundRole());
}

}  // namespace zolva
