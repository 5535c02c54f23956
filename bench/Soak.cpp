// 100,000 sequential calls through one proxy against a running kernel (the simulator):
// prints resident memory and open descriptors along the way, which must stay flat.
//   zel-kernel-sim --port 0 &   soak PORT [CALLS]
#include "api/UZELSimpleKernel.h"
#include "api/UZELVariableManager.h"
#include "kernel/UZELKernel.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int openDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n - 3;  // ".", ".." and the directory's own descriptor
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: soak PORT [CALLS]\n");
    return 2;
  }
  zel::Host = "127.0.0.1";
  zel::Port = std::atoi(argv[1]);
  const long calls = argc > 2 ? std::atol(argv[2]) : 100'000;
  zel::TZELKernel kernel;
  const auto identity = kernel.GetSimpleKernel();
  const auto variables = kernel.GetVariableManager();
  for (long i = 0; i <= calls; ++i) {
    if (i % (calls / 10) == 0)
      std::printf("after %7ld calls: RSS %6ld KiB, %d open descriptors\n", i, residentKiB(), openDescriptors());
    // Alternate a simple result and a record with nested records.
    if (i % 2 == 0)
      (void)identity->GetKernelVersion();
    else
      (void)variables->GetVariable(12345);
  }
  return 0;
}
