// vellox-test-account <program> [arguments...]
// Runs a test program that is not a GoogleTest one in a fresh account of
// its own (see TestAccount.h) and answers the program's exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "testsupport/TestAccount.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vellox-test-account <program> [arguments...]\n");
    return 2;
  }
  try {
    testsupport::TestAccount account;
    testsupport::UseTestMachine();
    const pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      return 2;
    }
    if (child == 0) {
      execvp(argv[1], argv + 1);
      std::fprintf(stderr, "cannot run %s: %s\n", argv[1], std::strerror(errno));
      _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    std::fprintf(stderr, "%s ended by signal %d\n", argv[1], WTERMSIG(status));
    return 128 + WTERMSIG(status);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellox-test-account: %s\n", e.what());
    return 2;
  }
}
