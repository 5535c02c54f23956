// The simulator's call log (--log FILE): one JSON object a call, in the order it answered them.
#pragma once

#include "tools/common/JsonValues.h"

#include <nlohmann/json.hpp>
#include "TempDir.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace zeltools {

inline std::vector<zel::Json> readCallLog(const std::filesystem::path& file) {
  std::vector<zel::Json> lines;
  std::istringstream in(zeltest::readFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(zel::Json::parse(line));
  return lines;
}

}  // namespace zeltools
