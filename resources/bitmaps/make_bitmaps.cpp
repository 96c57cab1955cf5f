// Build step: turns the pixel art of faces.txt into the board view's bitmaps,
// MASK.bmp (1 bit per pixel) and S1_0.bmp ... S2_16.bmp (4 bits per pixel, the
// standard 16-colour palette). Player 2's faces are derived from player 1's.
//
// usage: zolva_make_bitmaps <faces.txt> <output folder>

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Width and height of every picture. ReadGrid's message about row length names 32 in words and has
// to change with it.
constexpr int Side = 32;
// Frames are numbered 0 to 16, and each yields one bitmap per player.
constexpr int FrameCount = 17;
// 96 / 0.0254 is 3779.5, rounded up.
constexpr int PixelsPerMetre = 3780;  // 96 dots per inch

using Grid = std::array<std::array<std::uint8_t, Side>, Side>;  // [row][col], row 0 on top

struct Rgb {
  std::uint8_t R, G, B;
};

// The standard 16-colour palette in its usual order.
constexpr std::array<Rgb, 16> StandardPalette = {{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};
// These are positions in StandardPalette, so the order of that table and these numbers must change
// together.
constexpr std::uint8_t Black = 0, Olive = 3, Grey = 8, Red = 9, Yellow = 11;

// Turns a character of a frame into a palette index. The exception carries no position; ReadGrid
// catches it and adds the line number.
std::uint8_t FacePixel(char c) {
  switch (c) {
    case '.':  // outside the face
    case '#':  // a feature; both are black
      return Black;
    case 'Y': return Yellow;
    case 'R': return Red;
    case 'G': return Grey;
    default: throw std::runtime_error(std::string("unknown face pixel '") + c + "'");
  }
}

// The result is an index into the two-colour palette in WriteAll, where 0 is black and 1 is white.
std::uint8_t MaskPixel(char c) {
  switch (c) {
    case '#': return 0;  // black: the hole
    case '.': return 1;  // white: the board shows through
    default: throw std::runtime_error(std::string("unknown mask pixel '") + c + "'");
  }
}

// Player 2 wears red where player 1 is yellow, and olive glints where player 1's are grey.
std::uint8_t PlayerTwoPixel(std::uint8_t index) {
  // Each test looks at the original index and returns at once, so a yellow pixel turned red is not
  // changed again. Black and red pass through as they are.
  if (index == Yellow) return Red;
  if (index == Grey) return Olive;
  return index;
}

struct Art {
  Grid Mask{};
  std::array<Grid, FrameCount> Faces{};
};

// Reads the art in one pass over the stream. Read() takes the headers and ReadGrid() the 32 rows
// after each, both through NextLine(), so lineNumber_ stays right for error messages. The stream
// is held by reference and must outlive the reader, and since it is used up, Read() is meant for
// one call.
class ArtReader {
 public:
  explicit ArtReader(std::istream& in) : in_(in) {}

  Art Read() {
    Art art;
    bool haveMask = false;
    int nextFrame = 0;
    std::string line;
    while (NextLine(line)) {
      std::istringstream header(line);
      std::string word;
      header >> word;
      // The mask may stand before, between or after the frames. A second one fails this test and
      // ends in the error branch below.
      if (word == "mask" && !haveMask) {
        art.Mask = ReadGrid(MaskPixel);
        haveMask = true;
      } else if (word == "frame") {
        // A header with no number after "frame" leaves -1, which cannot equal nextFrame.
        int number = -1;
        header >> number;
        // Frames must come in order from 0, so a gap or a repeated number is caught at its own
        // line.
        if (number != nextFrame) Fail("expected frame " + std::to_string(nextFrame));
        art.Faces[nextFrame++] = ReadGrid(FacePixel);
      } else {
        Fail("expected \"mask\" or \"frame N\", got \"" + line + "\"");
      }
    }
    // A missing mask or frame would otherwise stay zero-filled and come out as a black picture.
    if (!haveMask) Fail("no mask");
    if (nextFrame != FrameCount) Fail("only " + std::to_string(nextFrame) + " frames");
    return art;
  }

 private:
  // The next line that is neither empty nor a comment (starting with ';').
  bool NextLine(std::string& line) {
    while (std::getline(in_, line)) {
      // Skipped lines are counted too, so that messages give the number an editor shows.
      ++lineNumber_;
      // A file with Windows line ends would otherwise have 33 characters in each row.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] != ';') return true;
    }
    return false;
  }

  template <typename PixelOf>
  Grid ReadGrid(PixelOf pixelOf) {
    // pixelOf is FacePixel or MaskPixel, so the two kinds of picture share all size checks and
    // differ only in the characters they allow.
    Grid grid{};
    std::string line;
    for (int row = 0; row < Side; ++row) {
      // Blank lines and comments inside a picture are passed over and do not count as rows.
      if (!NextLine(line)) Fail("the picture ends before row " + std::to_string(row));
      if (line.size() != Side) Fail("a row must have 32 pixels");
      try {
        for (int col = 0; col < Side; ++col) grid[row][col] = pixelOf(line[col]);
      } catch (const std::runtime_error& error) {
        Fail(error.what());
      }
    }
    return grid;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("line " + std::to_string(lineNumber_) + ": " + what);
  }

  std::istream& in_;
  int lineNumber_ = 0;
};

// Collects bytes with the lowest first, as the bitmap format wants, whatever the byte order of the
// machine. U32(40) adds 40, 0, 0, 0.
class ByteWriter {
 public:
  void U16(std::uint32_t v) { Bytes(v, 2); }
  void U32(std::uint32_t v) { Bytes(v, 4); }
  void U8(std::uint8_t v) { data_.push_back(static_cast<char>(v)); }
  const std::vector<char>& Data() const { return data_; }

 private:
  void Bytes(std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<char> data_;
};

// An uncompressed bottom-up device-independent bitmap with its file header.
std::vector<char> EncodeBitmap(const Grid& grid, int bitsPerPixel, const std::vector<Rgb>& palette) {
  // Rows are padded to a multiple of 4 bytes. At 1 bit per pixel this gives 63 / 32 * 4 = 4 bytes,
  // at 4 bits 159 / 32 * 4 = 16.
  const int rowBytes = (Side * bitsPerPixel + 31) / 32 * 4;
  // File header, info header and 4 bytes per colour: 62 bytes for the mask and 118 for a face.
  // With 128 and 512 bytes of pixels the files come to 190 and 630 bytes.
  const std::uint32_t headerBytes = 14 + 40 + 4 * static_cast<std::uint32_t>(palette.size());
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * Side);
  ByteWriter out;
  out.U8('B');
  out.U8('M');
  out.U32(headerBytes + imageBytes);
  out.U32(0);
  // Where the pixels start, counted from the beginning of the file.
  out.U32(headerBytes);
  out.U32(40);
  out.U32(Side);
  out.U32(Side);  // positive height: bottom-up rows
  out.U16(1);
  out.U16(static_cast<std::uint32_t>(bitsPerPixel));
  out.U32(0);  // no compression
  out.U32(imageBytes);
  out.U32(PixelsPerMetre);
  out.U32(PixelsPerMetre);
  // Zero colours used means the full number for the bit depth, so the palette must hold exactly 2
  // entries at 1 bit and 16 at 4 bits.
  out.U32(0);
  out.U32(0);
  for (const Rgb& c : palette) {
    // Palette entries are stored blue first, with an unused fourth byte.
    out.U8(c.B);
    out.U8(c.G);
    out.U8(c.R);
    out.U8(0);
  }
  const int perByte = 8 / bitsPerPixel;
  for (int row = Side - 1; row >= 0; --row) {
    for (int byte = 0; byte < rowBytes; ++byte) {
      std::uint8_t value = 0;
      for (int k = 0; k < perByte; ++k) {
        const int col = byte * perByte + k;
        // Columns past the picture would be row padding and are written as 0. At a width of 32
        // neither depth has any.
        const std::uint8_t pixel = col < Side ? grid[row][col] : 0;
        // The leftmost pixel takes the highest bits. At 4 bits the shifts are 4 and then 0, so
        // yellow (11) followed by black (0) gives 0xB0.
        value = static_cast<std::uint8_t>(value | pixel << (8 - bitsPerPixel * (k + 1)));
      }
      out.U8(value);
    }
  }
  return out.Data();
}

void WriteFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check after it also catches a disk that filled up at the
  // last moment. The folder must exist already, as opening a file does not create it.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

// Works on its own copy, so the caller's face stays as player 1's.
Grid PlayerTwo(Grid face) {
  for (auto& row : face)
    for (auto& pixel : row) pixel = PlayerTwoPixel(pixel);
  return face;
}

void WriteAll(const Art& art, const std::string& folder) {
  // The order must match MaskPixel: index 0 black, index 1 white.
  const std::vector<Rgb> monochrome = {{0, 0, 0}, {255, 255, 255}};
  const std::vector<Rgb> colours(StandardPalette.begin(), StandardPalette.end());
  WriteFile(folder + "/MASK.bmp", EncodeBitmap(art.Mask, 1, monochrome));
  for (int f = 0; f < FrameCount; ++f) {
    const std::string suffix = "_" + std::to_string(f) + ".bmp";
    WriteFile(folder + "/S1" + suffix, EncodeBitmap(art.Faces[f], 4, colours));
    WriteFile(folder + "/S2" + suffix, EncodeBitmap(PlayerTwo(art.Faces[f]), 4, colours));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zolva_make_bitmaps <faces.txt> <output folder>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  try {
    // The art is read and checked in full before WriteAll starts, so a mistake in the text leaves
    // existing bitmaps untouched. A failed write, though, leaves the files written before it.
    WriteAll(ArtReader(in).Read(), argv[2]);
  } catch (const std::runtime_error& error) {
    std::cerr << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
