// Child processes on Windows: CreateProcessW with pipes for the standard handles. There is no
// fork, so a piece of the test runs in a new start of the test program itself, told by its
// environment which call of the test it is to run.
#include "Process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;

// Set in a new start of the test program that is to run one call of runInChild.
constexpr const char* kChildCallVariable = "ZELTEST_CHILD_CALL";
// Written by that start before the body runs: what comes before it is the test framework's.
// No line end in it, which the C runtime's text mode would widen.
constexpr std::string_view kBodyBegins = "\x1e<zeltest child>\x1e";

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
  return out;
}

// A handle closed when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      close();
      h_ = std::exchange(other.h_, nullptr);
    }
    return *this;
  }
  ~Handle() { close(); }
  void close() {
    if (h_ != nullptr) ::CloseHandle(h_);
    h_ = nullptr;
  }
  [[nodiscard]] HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_ = nullptr;
};

// A pipe whose one end the child inherits; the other stays with the test.
struct Pipe {
  Handle read;
  Handle write;
};
enum class ChildEnd { Read, Write };
Pipe makePipe(ChildEnd childEnd) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (!::CreatePipe(&r, &w, &inherit, 64 * 1024)) throw std::runtime_error("CreatePipe failed");
  Pipe pipe{Handle(r), Handle(w)};
  ::SetHandleInformation(childEnd == ChildEnd::Read ? w : r, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

// One argument quoted so that the child's C runtime (and CommandLineToArgvW) reads it back
// as it was: backslashes are literal except before a quote.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  for (auto it = argument.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != argument.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == argument.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += *it;
  }
  line += L'"';
}

std::wstring commandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& argument : argv) appendQuoted(line, wide(argument));
  return line;
}

bool sameName(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The test's environment with the options' changes, as the block CreateProcessW takes: names
// compare without case, as Windows does, and the block is sorted by them.
std::wstring environmentBlock(const RunOptions& options) {
  const auto nameOf = [](std::wstring_view entry) {
    // "=C:=C:\dir" keeps a drive's directory: its name starts after the first character.
    return entry.substr(0, entry.find(L'=', 1));
  };
  std::vector<std::wstring> changes;
  for (const std::string& s : options.setEnv) {
    std::wstring change = wide(s);
    // A name set twice keeps its first value, the one getenv finds on POSIX systems.
    const auto sameAsChange = [&](const std::wstring& c) { return sameName(nameOf(c), nameOf(change)); };
    if (std::none_of(changes.begin(), changes.end(), sameAsChange)) changes.push_back(std::move(change));
  }
  const auto replaced = [&](std::wstring_view name) {
    for (const std::string& u : options.unsetEnv)
      if (sameName(wide(u), name)) return true;
    for (const std::wstring& c : changes)
      if (sameName(nameOf(c), name)) return true;
    return false;
  };
  std::vector<std::wstring> entries;
  wchar_t* inherited = ::GetEnvironmentStringsW();
  for (const wchar_t* e = inherited; e != nullptr && *e != L'\0'; e += std::wcslen(e) + 1)
    if (!replaced(nameOf(e))) entries.emplace_back(e);
  ::FreeEnvironmentStringsW(inherited);
  entries.insert(entries.end(), changes.begin(), changes.end());
  std::stable_sort(entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
    const std::wstring_view x = nameOf(a);
    const std::wstring_view y = nameOf(b);
    return ::CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
           CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

struct Started {
  Handle process;
  DWORD id = 0;
};

// Starts the program with the standard handles given (each inheritable).
Started start(const std::wstring& line, HANDLE in, HANDLE out, HANDLE err, const RunOptions& options) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring environment = environmentBlock(options);
  std::wstring mutableLine = line;
  // A new session has no console to ask on, as a program started from a desktop shortcut.
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (options.newSession ? DETACHED_PROCESS : 0);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, flags, environment.data(), nullptr,
                        &startup, &info))
    return {};
  ::CloseHandle(info.hThread);
  return {Handle(info.hProcess), info.dwProcessId};
}

// Moves what the pipe holds now into text; false once its writers have all closed it.
bool drain(HANDLE pipe, std::string& text) {
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    char buf[4096];
    DWORD n = 0;
    if (!::ReadFile(pipe, buf, std::min<DWORD>(available, sizeof buf), &n, nullptr)) return false;
    text.append(buf, n);
  }
}

constexpr DWORD kEndingLimitMs = 10000;

DWORD remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

// Runs the command line with pipes for its standard handles, feeds the input, and collects
// both outputs until the program ends or the limit passes (then it is ended from outside).
// The pipes are looked at in turns: a program that leaves a handle to them with a program of
// its own must not keep the test waiting once it has ended.
//
// A Windows program's C runtime writes text with CRLF line ends; they are read back as "\n",
// so that the same expectation holds on every system. A lone CR stays.
void readAsText(std::string& text) {
  std::size_t to = 0;
  for (std::size_t from = 0; from < text.size(); ++from) {
    if (text[from] == '\r' && from + 1 < text.size() && text[from + 1] == '\n') continue;
    text[to++] = text[from];
  }
  text.resize(to);
}

RunResult runProgram(const std::wstring& line, const RunOptions& options) {
  Pipe in = makePipe(ChildEnd::Read);
  Pipe out = makePipe(ChildEnd::Write);
  Pipe err = makePipe(ChildEnd::Write);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  Started child = start(line, in.read.get(), out.write.get(), err.write.get(), options);
  RunResult result;
  if (!child.process) {
    result.exitCode = 127;  // as a shell says of a program it cannot start
    result.err = "cannot start the program, error " + std::to_string(::GetLastError()) + "\n";
    return result;
  }
  in.read.close();
  out.write.close();
  err.write.close();
  // Small inputs only: the child reads them before it writes much.
  for (std::size_t done = 0; done < options.input.size();) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(options.input.size() - done);
    if (!::WriteFile(in.write.get(), options.input.data() + done, chunk, &n, nullptr) || n == 0) break;
    done += n;
  }
  in.write.close();
  const auto deadline = Clock::now() + options.limit;
  bool ended = false;
  for (;;) {
    drain(out.read.get(), result.out);
    drain(err.read.get(), result.err);
    // Once it has ended, what it wrote is all in the pipes, and taken above.
    if (ended) {
      readAsText(result.out);
      readAsText(result.err);
      break;
    }
    const DWORD wait = std::min<DWORD>(remainingMs(deadline), 2);
    ended = ::WaitForSingleObject(child.process.get(), wait) == WAIT_OBJECT_0;
    if (!ended && Clock::now() >= deadline) {
      ::TerminateProcess(child.process.get(), 1);
      // Bounded too: a program that does not end when told must not hold up the whole suite.
      ::WaitForSingleObject(child.process.get(), kEndingLimitMs);
      drain(out.read.get(), result.out);
      drain(err.read.get(), result.err);
      readAsText(result.out);
      readAsText(result.err);
      result.exitCode = -1;
      return result;
    }
  }
  DWORD code = 0;
  ::GetExitCodeProcess(child.process.get(), &code);
  result.exitCode = static_cast<int>(code);
  return result;
}

std::string thisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const int size = static_cast<int>(path.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, path.data(), size, text.data(), n, nullptr, nullptr);
  return text;
}

// What follows the marker, or nothing when the start never reached the body.
bool cutAtMarker(std::string& text) {
  const std::size_t at = text.find(kBodyBegins);
  if (at == std::string::npos) return false;
  text.erase(0, at + kBodyBegins.size());
  return true;
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  return runProgram(commandLine(argv), options);
}

// The n-th call of the current test runs, in a new start of this program, only the test
// itself (by its filter) and in it only the n-th call's body. That start returns empty
// results from the calls before: a test must reach each call whatever the earlier ones gave,
// which EXPECT (not ASSERT) on their results keeps true.
RunResult runInChild(const std::function<int()>& body, const RunOptions& options) {
  static std::string test;
  static int calls = 0;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string current = info == nullptr ? "" : std::string(info->test_suite_name()) + "." + info->name();
  if (current != test) {
    test = current;
    calls = 0;
  }
  const int call = ++calls;

  if (const char* wanted = std::getenv(kChildCallVariable); wanted != nullptr) {
    if (std::atoi(wanted) != call) return {};
    std::fwrite(kBodyBegins.data(), 1, kBodyBegins.size(), stdout);
    std::fwrite(kBodyBegins.data(), 1, kBodyBegins.size(), stderr);
    std::fflush(nullptr);
    const int code = runBody(body);
    // Ended here: the test framework must not go on to report a test of its own.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  }

  RunOptions childOptions = options;
  childOptions.set(kChildCallVariable, std::to_string(call));
  RunResult result = runProgram(commandLine({thisProgram(), "--gtest_filter=" + current}), childOptions);
  const bool reached = cutAtMarker(result.out);
  cutAtMarker(result.err);
  if (!reached) {
    result.err = "the test's new start did not reach call " + std::to_string(call) + ":\n" + result.out + result.err;
    result.out.clear();
    result.exitCode = -1;
  }
  return result;
}

struct Child::System {
  Handle process;
  DWORD id = 0;
  Handle out;
};

bool stopsBySignal() { return false; }

Child::Child(const std::vector<std::string>& argv, bool captureStdout, const std::string& outputFile)
    : system_(std::make_unique<System>()) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle input(
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  Handle output;
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  Pipe pipe;
  if (captureStdout) {
    pipe = makePipe(ChildEnd::Write);
    out = pipe.write.get();
  } else if (!outputFile.empty()) {
    output = Handle(::CreateFileW(wide(outputFile).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (output) out = err = output.get();
  }
  std::fflush(nullptr);
  Started started = start(commandLine(argv), input.get(), out, err, RunOptions());
  if (!started.process) throw std::runtime_error("cannot start " + argv.front());
  system_->process = std::move(started.process);
  system_->id = started.id;
  system_->out = std::move(pipe.read);
}

Child::~Child() {
  if (!exited_) stop(SIGTERM, std::chrono::seconds(5));
}

pid_t Child::pid() const { return static_cast<pid_t>(system_->id); }

bool Child::running() {
  if (exited_) return false;
  if (::WaitForSingleObject(system_->process.get(), 0) == WAIT_OBJECT_0) exited_ = true;
  return !exited_;
}

std::string Child::readLine(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (const std::size_t nl = pending_.find('\n'); nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();  // the C runtime's CRLF
      return line;
    }
    if (!system_->out) return {};
    const std::size_t before = pending_.size();
    const bool open = drain(system_->out.get(), pending_);
    if (pending_.size() != before) continue;
    if (!open || Clock::now() >= deadline) return {};
    ::Sleep(2);
  }
}

// No signal reaches a Windows program from here: it is ended from outside, and did not exit
// by itself, whatever the signal asked.
int Child::stop(int /*signal*/, std::chrono::milliseconds limit) {
  if (exited_) return -1;
  exited_ = true;
  if (::WaitForSingleObject(system_->process.get(), 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    ::GetExitCodeProcess(system_->process.get(), &code);
    return static_cast<int>(code);
  }
  ::TerminateProcess(system_->process.get(), 1);
  ::WaitForSingleObject(system_->process.get(), static_cast<DWORD>(limit.count()));
  return -1;
}

}  // namespace zeltest
