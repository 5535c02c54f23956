// Writes the man page from the option table at build time.
#include "Options.h"

int main() {
  zel::front::printManPage(stdout);
  return 0;
}
