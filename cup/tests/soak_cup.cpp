// A long run of misbehaving contestants through the tournament window, for a sanitizer
// build: not a test of its own (it takes minutes), run by hand:
//   QT_QPA_PLATFORM=offscreen build-asan/cup/tests/soak_cup [ROUNDS]
// Every round is a whole tournament of 11 contestants (110 games). It exits 1 when a
// process was left behind or a file error ended a run.

#include <sys/wait.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "CupWindows.h"
#include "TempFolder.h"
#include "zolva/ZolvaLang.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zolva::FillTextTable();
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  int failures = 0;
  for (int round = 1; round <= rounds; ++round) {
    zolva::testing::TempFolder folder;
    // Eleven that play (110 games) and three that are refused at the load.
    const char* names[] = {"slow300-a.exe",  "lf-b.exe",    "spam-c.exe",   "escapedouble-d.exe",
                           "zombies-e.exe",  "tree-f.exe",  "child-g.exe",  "left-h.exe",
                           "hangmove-i.exe", "seq0h-j.exe", "sparse-k.exe", "busy-l.exe",
                           "selfstop-m.exe", "fifo-n.exe"};
    for (const char* name : names) folder.AddContestant(name);
    zolva::testing::CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    const QStringList captions = cup.Dialogs.Captions();
    errno = 0;
    const bool clean = ::waitpid(-1, nullptr, WNOHANG | __WALL) == -1 && errno == ECHILD;
    const bool finished = !captions.isEmpty() && captions.back() == "Congratulations!";
    std::printf("round %d: %s, %s, log %zu bytes\n", round,
                finished ? "finished" : qPrintable(captions.join(", ")),
                clean ? "no process left" : "PROCESSES LEFT", folder.Read("GAMES.LOG").size());
    failures += !clean || !finished;
  }
  return failures ? 1 : 0;
}
