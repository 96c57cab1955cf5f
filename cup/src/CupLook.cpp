/*
 * Loads the pictures and window icons from the Qt resources under :/cup/. The image list fills its
 * table once, on construction, and hands icons out by index; the two window icons are built anew
 * on each call.
 */
#include "zolva/CupLook.h"

namespace zolva {
namespace {

QIcon FromFiles(std::initializer_list<const char*> files) {
  // Every file joins the same icon, and Qt picks the pixmap that best fits the size asked for.
  QIcon icon;
  for (const char* file : files) icon.addFile(QString::fromLatin1(file));
  return icon;
}

}  // namespace

TImageList::TImageList() {
  static const char* const files[ImageCount] = {
      ":/cup/bulb.png",       ":/cup/lamp_yellow.png", ":/cup/lamp_red.png",
      ":/cup/lamp_green.png", ":/cup/book.png",        ":/cup/tick.png",
      ":/cup/door.png",       ":/cup/sheet_lens.png",  ":/cup/window_table.png"};
  for (int i = 0; i < ImageCount; ++i) icons_[i] = QIcon(QString::fromLatin1(files[i]));
}

QIcon TImageList::Icon(int index) const {
  // An index outside the table gives a null icon.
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
