#include "zolva/WindowFont.h"

#include <QStringList>

namespace zolva {

QFont WindowFont() {
  QFont font;
  // The narrow faces come first so the fixed layouts still fit.
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

}  // namespace zolva
