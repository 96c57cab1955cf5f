// A contestant for tests. Its command line is empty, so it takes its behaviour from
// its own file name: "<behaviour>[-<anything>].exe". The author line is the content of
// "<file name>.author" in its folder when that file exists, else the file name.
//
// Behaviours:
//   left        plays the leftmost column with room
//   seq<cols>   own move n drops into the n-th digit of <cols>; leftmost when used up or full.
//               Instead of a digit, 'h' never exits, 'n' writes no answer and 'x' answers
//               with the question's board. "seq<cols>_<cols>" plays the part before the
//               '_' as player 1 and the part after it as player 2.
//   hang        never exits (both queries)
//   hangmove    answers the info query, never exits on a move query
//   slow<ms>    sleeps <ms> milliseconds before every answer, then plays like left
//   nofile      answers the info query, writes no answer to a move query
//   noinfo      writes no answer to the info query (and plays like left)
//   third       answers the info query only every third time (counts in "<name>.count")
//   same        answers a move query with the question's board (illegal)
//   lf, extra, ctrlz      legal answers with LF line ends / trailing text / a Ctrl-Z after them
//   short, empty, five    a five-character row / an empty file / only five lines
//   child       plays like left, leaving a child that writes a junk answer 300 ms later
//   spam        writes megabytes to stdout and stderr, then plays like left
//   crash       aborts without an answer
//   blind       answers a move query without reading the question: player 1 at (5, 0)
//   lower       plays like left, naming its answer "zolva.val" (one file on Windows)
// Windows only:
//   detached, newgroup, newconsole, breakaway
//               plays like left, leaving a child started with DETACHED_PROCESS,
//               CREATE_NEW_PROCESS_GROUP, CREATE_NEW_CONSOLE or CREATE_BREAKAWAY_FROM_JOB
//               that writes "ESCAPED.MARK" 300 ms later
//   window      opens a window and runs its message loop for a moment, then plays like left
// A child of its own is the same program started with the argument "child" (writes a
// junk answer) or "mark" (writes ESCAPED.MARK), each after 300 ms.

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct Question {
  int Player = 0;
  std::string Rows[6];
};

std::string BaseName(const char* argv0) {
  std::string name = argv0;
  const auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool ReadQuestion(Question& q) {
  std::istringstream in(ReadAll("ZOLVA.SIS"));
  std::string line;
  if (!std::getline(in, line) || line.empty()) return false;
  q.Player = line[0] - '0';
  for (auto& row : q.Rows) {
    if (!std::getline(in, row)) return false;
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.size() != 6) return false;
  }
  return true;
}

int DropRow(const Question& q, int col) {
  for (int row = 5; row >= 0; --row)
    if (q.Rows[row][col] == '0') return row;
  return -1;
}

std::string Play(Question q, int col, const char* lineEnd) {
  if (col < 0 || DropRow(q, col) < 0)
    for (col = 0; col < 6 && DropRow(q, col) < 0; ++col) {
    }
  if (col < 6) q.Rows[DropRow(q, col)][col] = static_cast<char>('0' + q.Player);
  std::string out;
  for (const auto& row : q.Rows) out += row + lineEnd;
  return out;
}

int OwnPieces(const Question& q) {
  int count = 0;
  for (const auto& row : q.Rows)
    for (char c : row) count += c == '0' + q.Player;
  return count;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

#ifdef _WIN32
// Starts this program again with `argument`; false when the system refuses.
bool StartSelf(const char* argument, DWORD flags) {
  char self[MAX_PATH];
  if (!GetModuleFileNameA(nullptr, self, MAX_PATH)) return false;
  std::string commandLine = std::string("\"") + self + "\" " + argument;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(self, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &info))
    return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

DWORD EscapeFlags(const std::string& behaviour) {
  if (behaviour == "detached") return DETACHED_PROCESS;
  if (behaviour == "newgroup") return CREATE_NEW_PROCESS_GROUP;
  if (behaviour == "newconsole") return CREATE_NEW_CONSOLE;
  if (behaviour == "breakaway") return CREATE_BREAKAWAY_FROM_JOB;
  return 0;
}

void RunWindowForAMoment() {
  HWND window = CreateWindowExA(0, "STATIC", "fixture", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  const DWORD until = GetTickCount() + 100;
  MSG message;
  while (GetTickCount() < until) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
  DestroyWindow(window);
}

void LeaveChild(const char* argument) { StartSelf(argument, 0); }
#else
void LeaveChild(const char* argument) {
  if (fork() != 0) return;
  Pause(300);
  WriteAll(std::string(argument) == "mark" ? "ESCAPED.MARK" : "ZOLVA.VAL", "junk\r\n");
  _exit(0);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // A child left behind by one of the behaviours below.
  if (argc > 1) {
    const std::string role = argv[1];
    Pause(300);
    WriteAll(role == "mark" ? "ESCAPED.MARK" : "ZOLVA.VAL", "junk\r\n");
    return 0;
  }
  const std::string file = BaseName(argv[0]);
  std::string behaviour = file.substr(0, file.find_first_of("-."));
  const std::string authorFile = ReadAll(file + ".author");
  const std::string author = authorFile.empty() ? file : authorFile;

  const auto pause = Pause;
  if (behaviour == "hang")
    for (;;) pause(1000);
  if (behaviour.rfind("slow", 0) == 0) {
    pause(std::atoi(behaviour.c_str() + 4));
    behaviour = "left";
  }
  if (behaviour == "crash") std::abort();

  if (behaviour == "blind") {
    WriteAll("ZOLVA.VAL", "000000\r\n000000\r\n000000\r\n000000\r\n000000\r\n100000\r\n");
    return 0;
  }
  const std::string first = ReadAll("ZOLVA.SIS").substr(0, 1);
  if (first == "0") {
    if (behaviour == "noinfo") return 0;
    if (behaviour == "third") {
      const int count = std::atoi(ReadAll(file + ".count").c_str()) + 1;
      WriteAll(file + ".count", std::to_string(count));
      if (count % 3 != 0) return 0;
    }
    WriteAll("ZOLVA.VAL", author + "\r\n");
    return 0;
  }

  Question q;
  if (!ReadQuestion(q)) return 1;
  if (behaviour == "hangmove")
    for (;;) pause(1000);
  if (behaviour == "nofile") return 0;
  if (behaviour == "spam") {
    const std::string junk(1 << 16, 'x');
    for (int i = 0; i < 64; ++i) {
      std::fwrite(junk.data(), 1, junk.size(), stdout);
      std::fwrite(junk.data(), 1, junk.size(), stderr);
    }
  }
  int col = -1;
  if (behaviour.rfind("seq", 0) == 0) {
    std::string cols = behaviour.substr(3);
    const auto split = cols.find('_');
    if (split != std::string::npos)
      cols = q.Player == 1 ? cols.substr(0, split) : cols.substr(split + 1);
    const int n = OwnPieces(q);
    const char step = n < static_cast<int>(cols.size()) ? cols[n] : '-';
    if (step == 'h')
      for (;;) pause(1000);
    if (step == 'n') return 0;
    if (step == 'x') behaviour = "same";
    if (step >= '0' && step <= '5') col = step - '0';
  }
  std::string answer;
  if (behaviour == "same") {
    for (const auto& row : q.Rows) answer += row + "\r\n";
  } else if (behaviour == "lf") {
    answer = Play(q, col, "\n");
  } else if (behaviour == "extra") {
    answer = Play(q, col, "  trailing words\r\n") + "one more line\r\n";
  } else if (behaviour == "ctrlz") {
    answer = Play(q, col, "\r\n") + "\x1a" + "junk after the end";
  } else if (behaviour == "short") {
    answer = Play(q, col, "\r\n").substr(1);
  } else if (behaviour == "empty") {
    answer = "";
  } else if (behaviour == "five") {
    answer = Play(q, col, "\r\n").substr(8);
  } else {
    answer = Play(q, col, "\r\n");
  }
  if (behaviour == "child") LeaveChild("child");
#ifdef _WIN32
  if (const DWORD flags = EscapeFlags(behaviour)) StartSelf("mark", flags);
  if (behaviour == "window") RunWindowForAMoment();
#endif
  WriteAll(behaviour == "lower" ? "zolva.val" : "ZOLVA.VAL", answer);
  return 0;
}
