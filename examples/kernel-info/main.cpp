// Prints a kernel's version and its variables: the client library used from another program.
#include <zelcommand/api/UZELSimpleKernel.h>
#include <zelcommand/api/UZELVariableManager.h>
#include <zelcommand/client/base/Errors.h>
#include <zelcommand/kernel/UZELKernel.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* host = argc > 1 ? argv[1] : "127.0.0.1";
  const int port = argc > 2 ? std::atoi(argv[2]) : 3773;
  try {
    // The endpoint given in code; without it the facade takes zel::Host and zel::Port.
    zel::TZELKernel kernel(host, port);
    std::printf("kernel version %04X\n", kernel.GetSimpleKernel()->GetKernelVersion());
    const auto variables = kernel.GetVariableManager();
    for (const auto& v : variables->GetVariables(variables->GetVariableList())) {
      if (v && v->VariableValue)
        std::printf("variable %05u of type %d\n", unsigned{v->VariableID},
                    static_cast<int>(v->VariableValue->ValueType));
    }
  } catch (const zel::FaultError& e) {
    std::fprintf(stderr, "the kernel refused: %s (%s)\n", e.what(), e.faultCode().c_str());
    return 1;
  } catch (const zel::Error& e) {
    std::fprintf(stderr, "%s: %s\n", e.kind(), e.what());
    return 1;
  }
  return 0;
}
