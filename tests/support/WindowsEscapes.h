#pragma once

// The Windows fixture programs whose child tries to outlive the query, each with the way
// it tries; shared by the Windows build's tests and the Linux kit's Wine tests.

namespace zolva::testing {

struct EscapeCase {
  const char* Program;
  const char* How;
};

inline constexpr EscapeCase WindowsEscapeCases[] = {
    {"child.exe", "a plain child"},
    {"detached.exe", "DETACHED_PROCESS"},
    {"newgroup.exe", "CREATE_NEW_PROCESS_GROUP"},
    {"newconsole.exe", "CREATE_NEW_CONSOLE"},
    {"breakaway.exe", "CREATE_BREAKAWAY_FROM_JOB"},
};

}  // namespace zolva::testing
