// Many games of the tester window against misbehaving contestants, for a sanitizer build:
// not a test of its own (it takes minutes), run by hand:
//   QT_QPA_PLATFORM=offscreen build-asan/tester/tests/soak_tester [ROUNDS]
// The person plays the columns in turn. It exits 1 when a process was left behind.

#include <sys/wait.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "TesterRig.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const char* names[] = {"slow300.exe", "lf.exe",           "busy.exe",    "selfstop.exe",
                         "spam.exe",    "escapedouble.exe", "zombies.exe", "tree.exe",
                         "fifo.exe",    "child.exe",        "sparse.exe",  "extra.exe"};
  int games = 0, left = 0;
  for (int round = 1; round <= rounds; ++round) {
    for (const char* name : names) {
      for (const int first : {zolva::TfrmChoice::ResultYes, zolva::TfrmChoice::ResultNo}) {
        zolva::testing::TesterRig rig;
        rig.ChooseContestant(name, "Soak");
        rig.StartGame(first);
        for (int click = 0; click < 40 && rig.Window.HumanSide != 0; ++click)
          rig.ClickColumn(click % 6);
        ++games;
        errno = 0;
        if (!(::waitpid(-1, nullptr, WNOHANG | __WALL) == -1 && errno == ECHILD)) ++left;
      }
    }
    std::printf("round %d: %d games, %d left processes behind\n", round, games, left);
  }
  return left ? 1 : 0;
}
