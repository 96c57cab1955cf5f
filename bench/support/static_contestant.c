/* The benchmarks' contestant: plain C, linked statically, so that what is measured is
 * the referee and not the start-up of a C++ runtime. Its behaviour comes from its file
 * name, "<behaviour>[-<anything>].exe", as with the tests' fixture:
 *   left        plays the leftmost column with room
 *   seq<cols>   own move n drops into the n-th digit of <cols>; leftmost when used up or full
 *   slow<ms>    sleeps <ms> milliseconds before every answer, then plays like left
 *   burn<ms>    on a move query, computes until it has used <ms> milliseconds of CPU time,
 *               then plays like left (an innocent contestant that needs its share)
 *   hog<ms>     on a move query, starts 15 threads that spin, and answers like left after
 *               <ms> milliseconds (the threads end with it)
 *   hogs<ms>    the same with 15 processes that spin, each in a session of its own; they
 *               outlive the answer until the referee ends them
 * The author line is the content of "<file name>.author" when that file exists. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <pthread.h>
#include <unistd.h>

static size_t ReadFile(const char* path, char* buffer, size_t size) {
  FILE* file = fopen(path, "rb");
  if (!file) return 0;
  const size_t got = fread(buffer, 1, size - 1, file);
  fclose(file);
  buffer[got] = 0;
  return got;
}

static int WriteFile(const char* path, const char* bytes, size_t length) {
  FILE* file = fopen(path, "wb");
  if (!file) return 1;
  const int failed = fwrite(bytes, 1, length, file) != length;
  return fclose(file) != 0 || failed;
}

static void Pause(long ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

static double CpuMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static volatile unsigned long Sink;

static void Spin(void) {
  for (;;) ++Sink;
}

static void* SpinThread(void* unused) {
  (void)unused;
  Spin();
  return NULL;
}

enum { Hogs = 15 };

/* What a move query costs before the answer, by behaviour. */
static void Think(const char* behaviour) {
  if (strncmp(behaviour, "burn", 4) == 0) {
    const double until = CpuMs() + atol(behaviour + 4);
    while (CpuMs() < until) ++Sink;
  } else if (strncmp(behaviour, "hogs", 4) == 0) {
    for (int i = 0; i < Hogs; ++i)
      if (fork() == 0) {
        setsid();
        Spin();
      }
    Pause(atol(behaviour + 4));
  } else if (strncmp(behaviour, "hog", 3) == 0) {
    for (int i = 0; i < Hogs; ++i) {
      pthread_t thread;
      pthread_create(&thread, NULL, SpinThread, NULL);
    }
    Pause(atol(behaviour + 3));
  }
}

int main(int argc, char** argv) {
  (void)argc;
  const char* slash = strrchr(argv[0], '/');
  const char* file = slash ? slash + 1 : argv[0];
  char behaviour[64];
  const size_t nameEnd = strcspn(file, "-.");
  snprintf(behaviour, sizeof behaviour, "%.*s", (int)nameEnd, file);
  if (strncmp(behaviour, "slow", 4) == 0) Pause(atol(behaviour + 4));

  char question[128];
  if (ReadFile("ZOLVA.SIS", question, sizeof question) < 3) return 1;
  if (question[0] == '0') {
    char author[512], path[300];
    snprintf(path, sizeof path, "%s.author", file);
    size_t length = ReadFile(path, author, sizeof author - 2);
    if (length == 0) length = (size_t)snprintf(author, sizeof author - 2, "%s", file);
    memcpy(author + length, "\r\n", 2);
    return WriteFile("ZOLVA.VAL", author, length + 2);
  }
  if (strlen(question) < 51) return 1;
  Think(behaviour);

  /* Rows 0..5 start at offsets 3, 11, ..., 43 (each line is six digits and CR LF). */
  char* rows[6];
  const char player = question[0];
  int own = 0;
  for (int row = 0; row < 6; ++row) {
    rows[row] = question + 3 + row * 8;
    for (int col = 0; col < 6; ++col) own += rows[row][col] == player;
  }
  int col = -1;
  if (strncmp(behaviour, "seq", 3) == 0 && own < (int)strlen(behaviour + 3)) col = behaviour[3 + own] - '0';
  if (col < 0 || col > 5 || rows[0][col] != '0')
    for (col = 0; col < 6 && rows[0][col] != '0'; ++col) {
    }
  if (col < 6) {
    int row = 5;
    while (rows[row][col] != '0') --row;
    rows[row][col] = player;
  }
  return WriteFile("ZOLVA.VAL", question + 3, 48);
}
