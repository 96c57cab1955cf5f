#pragma once
// The board view's hole and faces as small images for the report page: each 32 x 32 cell
// drawn as the window draws it (the hole's mask on the board's colour, the face over it)
// and handed over as a data: address, so the page loads nothing.

#include <string>

namespace zolva {

struct TReportFaces {
  std::string Hole;
  // [player - 1]: during the game, on the winning line, a loser's at the end, a draw's.
  std::string Playing[2];
  std::string Winning[2];
  std::string Losing[2];
  std::string Drawn[2];
};

// Throws std::runtime_error when the pixel art does not read.
TReportFaces MakeReportFaces(const std::string& art);

}  // namespace zolva
