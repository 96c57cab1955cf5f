#include "zolva/ProgramFormat.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>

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

#ifdef _WIN32
// No FIFO can stand at a program's path there.
class ProgramHead {
 public:
  explicit ProgramHead(const std::string& path) : in_(path, std::ios::binary) {}
  std::string Read(std::size_t at, std::size_t count) {
    std::string bytes(count, '\0');
    in_.clear();  // a short read before leaves the stream failed
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in_.gcount()));
    return bytes;
  }

 private:
  std::ifstream in_;
};
#else
// Any other contestant in the folder may have put a FIFO or a device at a program's path:
// it is opened without waiting for a writer and read only when it is a plain file, so the
// format check can never block the referee.
class ProgramHead {
 public:
  explicit ProgramHead(const std::string& path)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    struct stat status {};
    if (descriptor_ >= 0 && (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode))) {
      ::close(descriptor_);
      descriptor_ = -1;
    }
  }
  ~ProgramHead() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  ProgramHead(const ProgramHead&) = delete;
  ProgramHead& operator=(const ProgramHead&) = delete;

  std::string Read(std::size_t at, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (descriptor_ >= 0 && got < count) {
      const ssize_t n =
          ::pread(descriptor_, bytes.data() + got, count - got, static_cast<off_t>(at + got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }

 private:
  int descriptor_;
};
#endif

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
  ProgramHead file(path);
  std::string head = file.Read(0, DosHeaderSize);
  if (!IsMz(head)) return ProgramFormat::Other;
  const std::uint32_t offset = NewHeaderOffset(head);
  if (offset >= DosHeaderSize && offset <= MaxNewHeaderOffset)
    head += file.Read(head.size(), offset + NewHeaderBytes - head.size());
  return ProgramFormatOf(head);
}

}  // namespace zolva
