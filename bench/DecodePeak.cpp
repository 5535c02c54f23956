// Peak memory of decoding the 10,000-variable response, against the size of its body: the
// high-water mark is reset after the body is built, so only the decode counts.
#include "VariablesResponse.h"
#include "api/Registry.h"
#include "client/soap/SoapReader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  return -1;
}

}  // namespace

int main() {
  std::string body = variablesResponse();  // the reader parses this copy in place
  const auto& service = IZELVariableManager::Service();
  const auto& op = *service.find("GetVariables");
  std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to the current RSS
  const long before = statusKiB("VmRSS");
  {
    TZELVariables result;
    std::vector<zel::ReceivedHeader> headers;
    zel::readResponse(body, zel::serviceCatalogue(), service, op, &result, {}, headers);
    if (result.size() != 10'000) return 1;
  }
  const long peak = statusKiB("VmHWM");
  const double bodyKiB = static_cast<double>(body.size()) / 1024.0;
  std::printf("body %.0f KiB, peak growth while decoding %ld KiB: %.2f x the body\n", bodyKiB, peak - before,
              static_cast<double>(peak - before) / bodyKiB);
  return 0;
}
