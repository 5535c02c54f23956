// Everything one run knows, from the command line to the report.
#pragma once

#include "Codeset.h"
#include "kernel/UZELKernel.h"
#include "ui/UDebug.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel::front {

struct RunState {
  std::vector<std::string> words;  // the command-line words after the program's name
  bool DebugMode = false;
  bool QuietMode = false;
  bool Connected = false;
  std::string KernelVersion;  // four upper-case hex digits, "0000" after a failed probe
  std::string LastMessage;    // the text of the final message box, in the locale's codeset
  std::shared_ptr<TDebugList> DebugList = std::make_shared<TDebugList>();
  std::shared_ptr<IZELKernel> Kernel;
  std::int32_t position = 1;  // the word under examination, counted from 1
  Codeset codeset;
  char decimalSeparator = '.';  // the locale's, read once at start

  // Word i (from 1); a position beyond the last word reads as empty text.
  [[nodiscard]] const std::string& word(std::int32_t i) const {
    static const std::string kNone;
    return i >= 1 && static_cast<std::size_t>(i) <= words.size() ? words[static_cast<std::size_t>(i) - 1] : kNone;
  }
  [[nodiscard]] std::int32_t wordCount() const { return static_cast<std::int32_t>(words.size()); }
};

}  // namespace zel::front
