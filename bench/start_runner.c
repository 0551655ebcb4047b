/* Runs a few programs one after another, over and over, each with its standard input from
   /dev/null and its output where this runner's goes (a tmux pane, or /dev/null), and writes the
   time of each run from before its fork to its reaped exit. Written in C and kept small, so that
   the copy a fork makes of it costs each program the same little. A repetition runs every
   program once, the first one in turn, so that a slow spell falls on all of them alike.

   Usage: start_runner OUT REPETITIONS -- PROGRAM ARGS... [-- PROGRAM ARGS...]...
   OUT gets one line a repetition: the seconds of each program, in the order given. It is written
   under another name and renamed when complete, so that a reader can wait for it to appear. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMostPrograms = 16 };

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static double TimeRun(char** argv) {
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(121);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? -1 : Now() - start;
}

int main(int argc, char** argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0) {
    fprintf(stderr, "usage: start_runner OUT REPETITIONS -- PROGRAM ARGS... [-- ...]\n");
    return 2;
  }
  char** programs[kMostPrograms];
  int count = 0;
  for (int i = 3; i < argc && count < kMostPrograms; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    argv[i] = NULL; /* ends the arguments of the program before */
    if (i + 1 < argc) programs[count++] = &argv[i + 1];
  }
  int repetitions = atoi(argv[2]);
  char partial[4096];
  snprintf(partial, sizeof partial, "%s.part", argv[1]);
  FILE* out = fopen(partial, "w");
  if (out == NULL) return 1;
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    double seconds[kMostPrograms];
    for (int step = 0; step < count; ++step) {
      int program = (repetition + step) % count;
      seconds[program] = TimeRun(programs[program]);
    }
    for (int program = 0; program < count; ++program) {
      fprintf(out, "%s%.9f", program ? " " : "", seconds[program]);
    }
    fputc('\n', out);
  }
  if (fclose(out) != 0 || rename(partial, argv[1]) != 0) return 1;
  return 0;
}
