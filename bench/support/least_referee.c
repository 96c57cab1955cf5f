/* The least a referee can be as a process of its own: it reads the board on standard input,
 * writes the move question, removes an old answer, starts the program given as the one but
 * last argument, waits for it and prints its answer's board; it checks nothing. Plain C,
 * linked statically, as the contestant. bench-runner times a one-shot `zolvaref move`
 * against it, to show what any one-shot referee costs on the machine beside a bare launch.
 *   least_referee [ANYTHING ...] PROGRAM PLAYER < BOARD */

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  char board[64] = {0};
  const size_t got = fread(board, 1, 42, stdin);
  if (got != 42) return 2;
  /* Six rows of six digits, CR LF after each, after the player's line. */
  char question[64];
  size_t length = (size_t)snprintf(question, sizeof question, "%s\r\n", argv[argc - 1]);
  for (int row = 0; row < 6; ++row) {
    memcpy(question + length, board + row * 7, 6);
    memcpy(question + length + 6, "\r\n", 2);
    length += 8;
  }
  FILE* file = fopen("ZOLVA.SIS", "wb");
  if (!file || fwrite(question, 1, length, file) != length || fclose(file) != 0) return 1;
  unlink("ZOLVA.VAL");
  char* args[] = {argv[argc - 2], NULL};
  pid_t pid;
  if (posix_spawn(&pid, args[0], NULL, NULL, args, environ) != 0) return 1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return 1;
  char answer[64];
  file = fopen("ZOLVA.VAL", "rb");
  if (!file) return 1;
  const size_t read = fread(answer, 1, 48, file);
  fclose(file);
  if (read != 48) return 1;
  for (int row = 0; row < 6; ++row) {
    fwrite(answer + row * 8, 1, 6, stdout);
    fputc('\n', stdout);
  }
  return 0;
}
