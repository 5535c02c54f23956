// A watch over kernel variables: a program names the variables (or all of them) and asks for
// what changed, with a deadline.
//
// How it learns of changes. A message session is a hint, not the truth: what the kernel's
// message numbers mean and what its filters match are the kernel's. So the watch opens a
// session whose filter lets everything through, keeps the messages whose sender is a watched
// variable, and reads those variables again with one GetVariables call per fetch. A message's
// number and Data are never looked at. A kernel whose sessions say nothing about variables is
// watched by polling instead (Mode::Polling): every watched variable is read each interval.
//
// What it reports. A variable's new state once, in the order its messages came; a new value
// (Changed) and an update that left the value as it was (Updated) are told apart by the
// variable's VariableChanged time and value. Writes faster than a fetch come together into
// the latest value: the latest is never missed, and a state is never reported twice.
//
// When the session is lost (a fault on the fetch, IsSessionValid false, a kernel that
// restarted) or the kernel was out of reach, the watch opens a new session, reads every
// watched variable again and reports Resync followed by each variable that differs from what
// it reported last. When the kernel cannot be reached it reports Unreachable once, retries
// with a growing delay, and reports Reachable when a call succeeds again; the caller decides
// whether an outage ends the watch.
//
// One thread: a watch is used by one thread at a time. The calls' own time limits are the
// facade's (TZELKernel::setTimeouts).
#pragma once

#include "api/UZELVarTypes.h"
#include "kernel/UZELKernel.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zel::access {

struct WatchSettings {
  enum class Mode {
    Session,  // a message session tells which variables to read again
    Polling,  // every watched variable is read each interval
  };
  Mode mode = Mode::Session;
  // Between two fetches of the session (or two polls): a fetch with nothing new is one small call.
  std::chrono::milliseconds interval{100};
  // A session that brought nothing for this long is asked IsSessionValid, for a kernel that
  // answers an unknown session with an empty list rather than a fault.
  std::chrono::milliseconds validityCheck{2000};
  // The first retry after a failed contact, doubled after each failure up to retryLimit.
  std::chrono::milliseconds retryFirst{200};
  std::chrono::milliseconds retryLimit{5000};
  // IDs per GetVariables call, so that a watch of many variables reads them in answers of
  // bounded size.
  std::size_t idsPerRead = 500;
  // A fetch of this many messages or more may be a kernel's queue that overflowed and dropped
  // its oldest: the watch reads every watched variable again (without a Resync event, since
  // the session is still there).
  std::size_t messagesMaybeDropped = 1000;
  // The most variables one watch holds (a kernel's IDs are 16 bits).
  std::size_t maxVariables = 65536;
};

// A variable that the program named does not exist (the kernel refused to read it).
class NoSuchVariable : public std::runtime_error {
 public:
  explicit NoSuchVariable(std::uint16_t id);
  [[nodiscard]] std::uint16_t id() const noexcept { return id_; }

 private:
  std::uint16_t id_;
};

// One variable as read: its ID, name, type, value and both times (the kernel's record).
struct VariableState {
  std::uint16_t id = 0;
  std::string name;
  std::shared_ptr<const TZELVariable> record;  // never null; record->VariableValue never null

  [[nodiscard]] TZELVarType type() const { return record->VariableValue->ValueType; }
  [[nodiscard]] const TZELVarValue& value() const { return *record->VariableValue; }
  [[nodiscard]] const std::optional<DateTime>& updated() const { return record->VariableUpdated; }
  [[nodiscard]] const std::optional<DateTime>& changed() const { return record->VariableChanged; }
};

struct WatchEvent {
  enum class Kind {
    Changed,      // variable holds a new value
    Updated,      // variable was written with the value it held
    Removed,      // variable no longer exists: it is watched no more
    Resync,       // the session was new: what follows is what differs from what was told last
    Unreachable,  // the kernel cannot be reached (error says why); told once per outage
    Reachable,    // the kernel answers again; a Resync follows
  };
  Kind kind = Kind::Changed;
  VariableState variable;    // Changed, Updated, Removed (Removed: the last state reported)
  std::exception_ptr error;  // Unreachable: the failure, for the caller's exit code
};

class VariableWatch {
 public:
  // Watches the variables of ids, or every variable of the kernel when ids is empty (variables
  // made later join at the next Resync). The kernel must outlive the watch. Sends nothing.
  VariableWatch(IZELKernel& kernel, std::vector<std::uint16_t> ids, WatchSettings settings = {});
  ~VariableWatch();
  VariableWatch(const VariableWatch&) = delete;
  VariableWatch& operator=(const VariableWatch&) = delete;

  // Opens the session and reads every watched variable, so that present() holds them. Throws
  // the calls' errors (the kernel out of reach, a variable that does not exist) to the caller:
  // a watch that never started has nothing to retry. Called by next() when not called before.
  void start();

  // The state of every watched variable as last reported (after start(): as read), by ID.
  [[nodiscard]] std::vector<VariableState> present() const;

  // What happened since the last call, in order; waits until something did or the deadline
  // passed (then the list is empty). It never waits past the deadline between calls, but a
  // call already under way finishes or fails by the facade's time limits.
  std::vector<WatchEvent> next(std::chrono::steady_clock::time_point deadline);

  [[nodiscard]] const WatchSettings& settings() const noexcept { return settings_; }
  // The calls made so far (for a program's statistics and for the benchmarks).
  [[nodiscard]] std::uint64_t callsMade() const noexcept { return calls_; }

 private:
  using Clock = std::chrono::steady_clock;
  void openSession();
  void resync(std::vector<WatchEvent>& out, bool tell);
  void fetch(std::vector<WatchEvent>& out);
  void poll(std::vector<WatchEvent>& out);
  void readAndCompare(const std::vector<std::uint16_t>& ids, std::vector<WatchEvent>& out);
  std::vector<std::shared_ptr<const TZELVariable>> read(const std::vector<std::uint16_t>& ids,
                                                        std::vector<std::uint16_t>& gone);
  void compare(std::shared_ptr<const TZELVariable> record, std::vector<WatchEvent>& out);
  void remember(std::shared_ptr<const TZELVariable> record);
  std::string nameOf(std::uint16_t id);
  void step(std::vector<WatchEvent>& out);

  IZELKernel& kernel_;
  std::vector<std::uint16_t> requested_;  // empty: all
  WatchSettings settings_;
  std::map<std::uint16_t, VariableState> known_;
  std::string session_;
  bool started_ = false;
  bool needResync_ = false;
  bool unreachable_ = false;
  std::chrono::milliseconds retryDelay_{0};
  Clock::time_point nextContact_{};
  Clock::time_point lastMessage_{};
  std::uint64_t calls_ = 0;
};

}  // namespace zel::access
