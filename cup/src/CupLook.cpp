#include "zolva/CupLook.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace zolva {
namespace {

constexpr int WindowFontPixels = 11;
const char* const WindowFontFamily = "MS Sans Serif";

QIcon FromFiles(std::initializer_list<const char*> files) {
  QIcon icon;
  for (const char* file : files) icon.addFile(QString::fromLatin1(file));
  return icon;
}

}  // namespace

QFont WindowFont() {
  QFont font(QString::fromLatin1(WindowFontFamily));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(WindowFontPixels);
  if (QFontInfo(font).family() != font.family()) {
    // Keep the wanted face first so a system that has it still uses it.
    const QString sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    font.setFamilies({QString::fromLatin1(WindowFontFamily), sans});
  }
  return font;
}

TImageList::TImageList() {
  static const char* const files[ImageCount] = {
      ":/cup/bulb.png",       ":/cup/lamp_yellow.png", ":/cup/lamp_red.png",
      ":/cup/lamp_green.png", ":/cup/book.png",        ":/cup/tick.png",
      ":/cup/door.png",       ":/cup/sheet_lens.png",  ":/cup/window_table.png"};
  for (int i = 0; i < ImageCount; ++i) icons_[i] = QIcon(QString::fromLatin1(files[i]));
}

QIcon TImageList::Icon(int index) const {
  if (index < 0 || index >= Count()) return {};
  return icons_[index];
}

QIcon ProgramIcon() {
  return FromFiles({":/cup/people_16.png", ":/cup/people_32.png", ":/cup/people_48.png"});
}

QIcon ResultsIcon() {
  return FromFiles(
      {":/cup/window_table.png", ":/cup/window_table_32.png", ":/cup/window_table_48.png"});
}

}  // namespace zolva
