// Runs a piece of a test in a forked child with its own environment, capturing what it
// writes to stdout and stderr, so that environment changes and loaded libraries stay there.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zel::ui::test {

struct ChildResult {
  std::string out;
  std::string err;
  int exitCode = -1;  // -1 when the child did not exit normally
};

// A variable set to a value, or unset when the value is nothing.
using EnvironmentChange = std::pair<std::string, std::optional<std::string>>;

ChildResult runInChild(const std::vector<EnvironmentChange>& environment, const std::function<int()>& body);

// Whether a Qt library is mapped into the calling process.
bool qtMapped();

}  // namespace zel::ui::test
