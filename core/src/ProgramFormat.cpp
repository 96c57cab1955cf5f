#include "zolva/ProgramFormat.h"

#include <cstdint>
#include <fstream>

namespace zolva {
namespace {

constexpr std::size_t DosHeaderSize = 64;
constexpr std::size_t NewHeaderOffsetAt = 0x3c;
// Where the new header may start and still be read: far beyond any real program's.
constexpr std::uint32_t MaxNewHeaderOffset = 1u << 20;
constexpr std::size_t NewHeaderBytes = 6;  // "PE\0\0" and the machine, or "NE"

std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool IsMz(std::string_view head) { return head.size() >= 2 && head.substr(0, 2) == "MZ"; }

// The offset of the PE or NE header, or 0 when the MZ header is too short to give one.
std::uint32_t NewHeaderOffset(std::string_view head) {
  if (head.size() < DosHeaderSize) return 0;
  return Little(head, NewHeaderOffsetAt, 4);
}

}  // namespace

ProgramFormat ProgramFormatOf(std::string_view head) {
  if (!IsMz(head)) return ProgramFormat::Other;
  const std::uint32_t offset = NewHeaderOffset(head);
  if (offset < DosHeaderSize || offset > head.size() || head.size() - offset < 2)
    return ProgramFormat::Dos;
  const std::string_view header = head.substr(offset);
  if (header.substr(0, 2) == "NE") return ProgramFormat::Windows16;
  if (header.size() < NewHeaderBytes || header.substr(0, 4) != std::string_view("PE\0\0", 4))
    return ProgramFormat::Dos;
  switch (Little(header, 4, 2)) {
    case 0x8664:
      return ProgramFormat::Windows64;
    case 0x14c:
      return ProgramFormat::Windows32;
    default:
      return ProgramFormat::WindowsOther;
  }
}

ProgramFormat ReadProgramFormat(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ProgramFormat::Other;
  std::string head(DosHeaderSize, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (!IsMz(head)) return ProgramFormat::Other;
  const std::uint32_t offset = NewHeaderOffset(head);
  if (offset >= DosHeaderSize && offset <= MaxNewHeaderOffset) {
    std::string rest(offset + NewHeaderBytes - head.size(), '\0');
    in.read(rest.data(), static_cast<std::streamsize>(rest.size()));
    head += rest.substr(0, static_cast<std::size_t>(in.gcount()));
  }
  return ProgramFormatOf(head);
}

}  // namespace zolva
