#include "zolva/WindowFont.h"

#include <QApplication>
#include <QFontDatabase>

namespace zolva {
namespace {

const QString Face = QStringLiteral("Liberation Sans");

// Registers the embedded faces once per process; the font database keeps them.
bool RegisterEmbeddedFaces() {
  bool registered = true;
  for (const char* file : {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"})
    registered = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && registered;
  return registered;
}

}  // namespace

QFont WindowFont() {
  static const bool registered = RegisterEmbeddedFaces();
  (void)registered;
  QFont font(Face);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

void UseWindowFont() { QApplication::setFont(WindowFont()); }

}  // namespace zolva
