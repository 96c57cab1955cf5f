#pragma once
// What kind of program a file is, judged by its header and never by its name: a
// contestant's "*.exe" may be a Linux program, a script or a Windows program.

#include <string>
#include <string_view>

namespace zolva {

enum class ProgramFormat {
  Other,         // not a Windows program: the system starts it (or refuses it) itself
  Windows64,     // PE32+ for x86-64
  Windows32,     // PE32 for i386
  WindowsOther,  // PE for another processor
  Windows16,     // NE, a 16-bit Windows program
  Dos,           // a DOS program, or an MZ header cut short
};

// Judges the first bytes of a file; `head` must hold the PE or NE header that the MZ
// header points to, where there is one (ReadProgramFormat reads that much).
ProgramFormat ProgramFormatOf(std::string_view head);

// Reads just enough of the file at `path`; a file that cannot be read is Other.
ProgramFormat ReadProgramFormat(const std::string& path);

}  // namespace zolva
