#include "ReportFaces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zolva {
namespace {

constexpr int Side = 32;
// The frames the board view shows for these moments.
constexpr int PlayingFrame = 0;
constexpr int WinningFrame = 16;  // sunglasses
constexpr int LosingFrame = 15;   // sad
constexpr int DrawnFrame = 9;     // neutral

struct Rgb {
  std::uint8_t R, G, B;
};
constexpr Rgb BoardColour{0, 0, 136};
constexpr Rgb Black{0, 0, 0};

using Art = std::vector<std::string>;  // 32 rows of 32 pixel letters

// The sections of the art by their first word and number: "mask", "frame 0" ...
std::map<std::string, Art> ReadArt(const std::string& text) {
  std::map<std::string, Art> sections;
  std::istringstream in(text);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line.size() == Side && line.find(' ') == std::string::npos && !current.empty()) {
      sections[current].push_back(line);
      continue;
    }
    std::istringstream header(line);
    std::string word, number;
    header >> word >> number;
    current = word == "frame" ? word + " " + number : word;
  }
  return sections;
}

const Art& Section(const std::map<std::string, Art>& art, const std::string& name) {
  const auto found = art.find(name);
  if (found == art.end() || found->second.size() != Side)
    throw std::runtime_error("the faces' art has no 32-row \"" + name + "\"");
  return found->second;
}

// The colours of make_bitmaps: player 2 wears red where player 1 is yellow, olive glints
// where player 1's are grey.
Rgb FaceColour(char pixel, int player) {
  switch (pixel) {
    case 'Y':
      return player == 1 ? Rgb{255, 255, 0} : Rgb{255, 0, 0};
    case 'R':
      return {255, 0, 0};
    case 'G':
      return player == 1 ? Rgb{128, 128, 128} : Rgb{128, 128, 0};
    default:
      return Black;
  }
}

std::string Base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 2]);
    const std::size_t present = std::min<std::size_t>(3, bytes.size() - i);
    for (std::size_t k = 0; k < 4; ++k)
      text += k <= present ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A 24-bit bitmap, rows from the bottom up as the format has them.
std::string Bitmap(const std::array<std::array<Rgb, Side>, Side>& pixels) {
  constexpr std::uint32_t Header = 54;
  constexpr std::uint32_t Image = Side * Side * 3;
  std::string out = "BM";
  Put(out, Header + Image, 4);
  Put(out, 0, 4);
  Put(out, Header, 4);
  Put(out, 40, 4);
  Put(out, Side, 4);
  Put(out, Side, 4);
  Put(out, 1, 2);
  Put(out, 24, 2);
  Put(out, 0, 4);
  Put(out, Image, 4);
  Put(out, 3780, 4);  // 96 dots per inch
  Put(out, 3780, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  for (int row = Side - 1; row >= 0; --row)
    for (const Rgb& p : pixels[row]) {
      out += static_cast<char>(p.B);
      out += static_cast<char>(p.G);
      out += static_cast<char>(p.R);
    }
  return "data:image/bmp;base64," + Base64(out);
}

// The window's drawing: the board shows where the mask is white, the hole is black, and
// the face, one pixel to the right, is laid over the hole.
std::string Cell(const Art& mask, const Art* face, int player) {
  std::array<std::array<Rgb, Side>, Side> pixels{};
  for (int row = 0; row < Side; ++row)
    for (int col = 0; col < Side; ++col) {
      const bool hole = mask[row][col] == '#';
      Rgb p = hole ? Black : BoardColour;
      if (face && hole && col > 0) {
        const Rgb f = FaceColour((*face)[row][col - 1], player);
        p = {static_cast<std::uint8_t>(p.R ^ f.R), static_cast<std::uint8_t>(p.G ^ f.G),
             static_cast<std::uint8_t>(p.B ^ f.B)};
      }
      pixels[row][col] = p;
    }
  return Bitmap(pixels);
}

}  // namespace

TReportFaces MakeReportFaces(const std::string& text) {
  const std::map<std::string, Art> art = ReadArt(text);
  const Art& mask = Section(art, "mask");
  const auto frame = [&](int number) { return &Section(art, "frame " + std::to_string(number)); };
  TReportFaces faces;
  faces.Hole = Cell(mask, nullptr, 1);
  for (int player = 1; player <= 2; ++player) {
    faces.Playing[player - 1] = Cell(mask, frame(PlayingFrame), player);
    faces.Winning[player - 1] = Cell(mask, frame(WinningFrame), player);
    faces.Losing[player - 1] = Cell(mask, frame(LosingFrame), player);
    faces.Drawn[player - 1] = Cell(mask, frame(DrawnFrame), player);
  }
  return faces;
}

}  // namespace zolva
