// The user's terminal, opened for one dialogue: the controlling terminal on POSIX systems,
// the console on Windows (TerminalPromptPosix.cpp, TerminalPromptWindows.cpp).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zel {

class Terminal {
 public:
  // Opens the terminal; isOpen() is false when the process has none.
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  [[nodiscard]] bool isOpen() const noexcept { return state_ != nullptr; }
  // Shows the text (UTF-8 on Windows; the bytes as they are elsewhere).
  bool say(std::string_view text);
  // One line as typed, without its end; false at the end of input with nothing typed.
  bool readLine(std::string& line);
  // Stops showing what is typed until restoreEcho(); false when the echo cannot be switched
  // (then there is nothing to restore).
  bool echoOff();
  void restoreEcho();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zel
