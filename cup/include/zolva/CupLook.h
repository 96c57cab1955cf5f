#pragma once
// The look shared by the three tournament windows: the pictures of the image list
// and the window icons.

#include <QIcon>
#include <array>

namespace zolva {

// imlImages: the 16 x 16 pictures of the schedule rows and the menu.
enum TCupImage : int {
  ImageBulb = 0,         // game being played; "Start Tournament"
  ImageLampYellow = 1,   // won by player 1
  ImageLampRed = 2,      // won by player 2
  ImageLampGreen = 3,    // drawn
  ImageBook = 4,         // "Help"
  ImageTick = 5,         // "Load Contestants..."
  ImageDoor = 6,         // "Quit"
  ImageSheetLens = 7,    // "Competitors"
  ImageWindowTable = 8,  // "Results"
  ImageCount = 9,
};

class TImageList {
 public:
  TImageList();
  // An empty icon for an index outside the list.
  QIcon Icon(int index) const;
  int Count() const { return static_cast<int>(icons_.size()); }

 private:
  std::array<QIcon, ImageCount> icons_;
};

// Three stylised people: the main and the roster window.
QIcon ProgramIcon();
// A window holding a table: the results window.
QIcon ResultsIcon();

}  // namespace zolva
