// Writes ZELCommand's completion script for one shell from the option table at build time.
#include "ShellCompletion.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2 || !zel::front::printCompletion(stdout, argv[1])) {
    std::fprintf(stderr, "usage: zelcommand-completion bash|zsh|fish\n");
    return 2;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
