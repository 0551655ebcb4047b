/* Runs one program and prints the peak resident memory of its run in KiB, as the children's
   resource usage reports it, then its exit status. Written in C and kept small because a child
   starts as a copy of its parent, and a copy's pages count towards the child's peak until it
   executes the program: the copy of this process stays below anything it measures.

   Usage: peak_probe pty|null DIRECTORY KEYS PROGRAM
   With pty the program has a pseudo-terminal as its terminal and standard output, whose output
   is read and dropped; with null it runs in a new session without a terminal and writes to
   /dev/null. Its standard input comes from KEYS either way. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static void RunProgram(const char* directory, const char* keys, const char* program, int pty) {
  if (!pty) {
    setsid();
    int out = open("/dev/null", O_WRONLY);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(122);
  }
  int in = open(keys, O_RDONLY);
  if (chdir(directory) != 0 || in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(121);
  setenv("TERM", "xterm", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  execl(program, program, (char*)NULL);
  _exit(127);
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: peak_probe pty|null DIRECTORY KEYS PROGRAM\n");
    return 2;
  }
  int pty = strcmp(argv[1], "pty") == 0;
  struct winsize size = {25, 80, 0, 0};
  int master = -1;
  pid_t pid = pty ? forkpty(&master, NULL, NULL, &size) : fork();
  if (pid == 0) RunProgram(argv[2], argv[3], argv[4], pty);
  if (pid < 0) return 1;
  char bytes[65536];
  while (master >= 0) {
    ssize_t got = read(master, bytes, sizeof bytes);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  printf("%ld %d\n", usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return 0;
}
