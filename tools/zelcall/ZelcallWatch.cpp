#include "ZelcallWatch.h"

#include "tools/common/JsonValues.h"
#include "StandardStreams.h"
#include "TraceWriter.h"
#include "tools/common/VarValueJson.h"
#include "ZelcallConnection.h"
#include "ZelcallExit.h"

#include "access/NameOrID.h"
#include "access/VariableWatch.h"
#include "access/VariableWrite.h"
#include "api/UZELObjectManager.h"
#include "api/UZELSOAPServer.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "client/json/JsonWriter.h"
#include "kernel/UZELKernel.h"
#include "client/base/HostPort.h"

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace zel::zelcall {
namespace {

using access::VariableWatch;
using access::WatchEvent;
using cli::CommandLineError;
using Clock = std::chrono::steady_clock;
using Tell = std::function<void(const std::string&)>;

// zelcall's words are UTF-8 and its numbers take a decimal point, as in get and set.
constexpr char kDecimalPoint = '.';
// How long the loop sleeps at most before it looks at Ctrl-C and the time limit again.
constexpr std::chrono::milliseconds kSlice{100};

volatile std::sig_atomic_t interrupted = 0;
extern "C" void onInterrupt(int) { interrupted = 1; }

std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

access::WatchSettings watchSettings(const Settings& settings) {
  access::WatchSettings w;
  if (settings.poll) {
    w.mode = access::WatchSettings::Mode::Polling;
    w.interval = *settings.poll;
  } else if (settings.interval) {
    w.interval = *settings.interval;
  }
  return w;
}

// One watch or wait: the facade with zelcall's connection settings, the names resolved, and
// the loop that reads the watch's events until the verb is done.
class Follow {
 public:
  Follow(const Settings& settings, const Target& target, const Tell& tell)
      : settings_(settings), target_(target), tell_(tell) {
    try {
      kernel_ = std::make_unique<TZELKernel>(target.host, target.port);
    } catch (const std::exception& e) {
      throw CommandLineError(e.what());  // a host that makes no URL, as for a generic call
    }
    const IService* used[] = {kernel_->GetVariableManager().get(), kernel_->GetObjectManager().get(),
                              kernel_->GetSOAPServer().get()};
    for (const IService* s : used) configureProxy(s->Rio(), settings, settings.trace ? &trace_ : nullptr);
  }
  ~Follow() { trace_.finish(); }
  Follow(const Follow&) = delete;
  Follow& operator=(const Follow&) = delete;

  TZELKernel& kernel() { return *kernel_; }

  // The variable's ID, or the exit code after telling why there is none.
  std::variant<std::uint16_t, int> resolve(const std::string& word) {
    try {
      std::int32_t resolved = 0;
      try {
        resolved = access::variableIDOf(*kernel_, word);
      } catch (const FaultError& e) {
        tell_("no variable " + quoted(word) + " (the kernel: " + e.what() + ")");
        return kFault;
      }
      const std::uint16_t id = access::kernelID(resolved);
      if (!kernel_->GetVariableManager()->VariableExists(id)) {
        tell_("no variable " + quoted(word));
        return kFault;
      }
      return id;
    } catch (const std::exception& e) {
      return failed(e, quoted(word) + ": ");
    }
  }

  // Tells the failure and gives its exit code.
  int failed(const std::exception& e, const std::string& prefix = {}) {
    trace_.finish();
    if (const auto* missing = dynamic_cast<const access::NoSuchVariable*>(&e)) {
      tell_(std::string(missing->what()));
      return kFault;
    }
    tell_(prefix + callFailureReport(e, target_.host, target_.port, settings_.user.has_value()));
    if (dynamic_cast<const FaultError*>(&e) != nullptr && !settings_.poll)
      tell_("(--poll follows the variables without the kernel's message sessions)");
    return exitCodeOf(e);
  }

  // Hands each variable event to `take` until it gives an exit code; ends by itself at the
  // time limit (kTimeLimit), at Ctrl-C (0) and, with --no-reconnect, at an outage.
  template <class Take>
  int run(VariableWatch& watch, Take&& take) {
    const std::optional<Clock::time_point> limit =
        settings_.maxWait ? std::optional(Clock::now() + *settings_.maxWait) : std::nullopt;
    for (;;) {
      if (interrupted != 0) return kOk;
      const auto now = Clock::now();
      if (limit && now >= *limit) return kTimeLimit;
      std::vector<WatchEvent> events;
      try {
        events = watch.next(limit ? std::min(*limit, now + kSlice) : now + kSlice);
      } catch (const std::exception& e) {
        if (interrupted != 0) return kOk;
        return failed(e);
      }
      trace_.finish();
      for (const WatchEvent& event : events) {
        if (interrupted != 0) return kOk;
        if (const std::optional<int> code = outage(event)) return *code;
        if (const std::optional<int> code = take(event)) return *code;
      }
    }
  }

 private:
  // What an outage, its end and a variable that went are to the user; none for the others.
  std::optional<int> outage(const WatchEvent& event) {
    switch (event.kind) {
      case WatchEvent::Kind::Unreachable:
        try {
          std::rethrow_exception(event.error);
        } catch (const std::exception& e) {
          const std::string report = callFailureReport(e, target_.host, target_.port, settings_.user.has_value());
          if (settings_.noReconnect) {
            tell_(report);
            return exitCodeOf(e);
          }
          tell_(report + "; trying again");
        }
        return std::nullopt;
      case WatchEvent::Kind::Reachable:
        tell_("the kernel at " + joinHostPort(target_.host, target_.port) + " answers again");
        return std::nullopt;
      case WatchEvent::Kind::Removed:
        tell_("variable " + quoted(event.variable.name) + " (" + std::to_string(event.variable.id) +
              ") no longer exists");
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  const Settings& settings_;
  const Target& target_;
  const Tell& tell_;
  TraceWriter trace_{&standardError};
  std::unique_ptr<TZELKernel> kernel_;
};

// One line: "TIME NAME VALUE", "(unchanged)" after an update that kept the value; or JSON.
std::string lineOf(const access::VariableState& v, bool changed, bool json, bool initial) {
  const std::string time = v.updated() ? v.updated()->text() : "";
  if (!json)
    return (time.empty() ? "-" : time) + " " + v.name + " " + plainVarValue(v.value()) +
           (changed || initial ? "" : " (unchanged)") + "\n";
  JsonWriter out;
  out.beginObject();
  out.key("time");
  if (time.empty())
    out.null();
  else
    out.string(time);
  out.key("name");
  out.string(v.name);
  out.key("id");
  out.integer(v.id);
  out.key("type");
  const TZELVarType type = v.type();
  emitSlot(out, typeOf<TZELVarType>(), &type);
  out.key("value");
  emitVarValue(out, v.value());
  out.key("changed");
  out.boolean(changed);
  if (initial) {
    out.key("initial");
    out.boolean(true);
  }
  out.endObject();
  out.raw("\n");
  return out.text();
}

void print(std::FILE* out, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);  // a line as it happens, into a pipe too
}

// The variable's value as the text converted by its type would be written.
bool holds(const TZELVarValue& value, const access::TypedValue& wanted) {
  return std::visit(
      [&]<class T>(const T& w) {
        if constexpr (std::is_same_v<T, bool>)
          return value.ValueType == vtBoolean && value.ValueBoolean == w;
        else if constexpr (std::is_same_v<T, std::int32_t>)
          return value.ValueType == vtInteger && value.ValueInteger == w;
        else if constexpr (std::is_same_v<T, double>)
          return value.ValueType == vtFloat && value.ValueFloat == w;
        else
          return value.ValueType == vtString && value.ValueString == w;
      },
      wanted);
}

}  // namespace

int runWatch(std::span<const std::string> words, const Settings& settings, const Target& target, std::FILE* out,
             const Tell& tell) {
  if (settings.poll && settings.interval) throw CommandLineError("--poll and --interval cannot be combined");
  Follow follow(settings, target, tell);
  std::vector<std::uint16_t> ids;
  for (const std::string& word : words) {
    const auto resolved = follow.resolve(word);
    if (const int* code = std::get_if<int>(&resolved)) return *code;
    ids.push_back(std::get<std::uint16_t>(resolved));
  }
  VariableWatch watch(follow.kernel(), ids, watchSettings(settings));
  try {
    watch.start();
  } catch (const std::exception& e) {
    return follow.failed(e);
  }
  interrupted = 0;
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGTERM, onInterrupt);
  if (settings.initial)
    for (const access::VariableState& v : watch.present()) print(out, lineOf(v, false, settings.json, true));
  long seen = 0;
  return follow.run(watch, [&](const WatchEvent& event) -> std::optional<int> {
    if (event.kind == WatchEvent::Kind::Resync) print(out, settings.json ? "{\"resync\":true}\n" : "-- re-sync --\n");
    if (event.kind != WatchEvent::Kind::Changed && event.kind != WatchEvent::Kind::Updated) return std::nullopt;
    print(out, lineOf(event.variable, event.kind == WatchEvent::Kind::Changed, settings.json, false));
    if (settings.count && ++seen >= *settings.count) return kOk;
    return std::nullopt;
  });
}

int runWait(std::span<const std::string> words, const Settings& settings, const Target& target, const Tell& tell) {
  if (words.size() != 2) throw CommandLineError("wait takes NAME-OR-ID VALUE");
  if (settings.poll && settings.interval) throw CommandLineError("--poll and --interval cannot be combined");
  Follow follow(settings, target, tell);
  const auto resolved = follow.resolve(words[0]);
  if (const int* code = std::get_if<int>(&resolved)) return *code;
  const std::uint16_t id = std::get<std::uint16_t>(resolved);
  // The value converted by the variable's type before anything is watched.
  access::TypedValue wanted;
  try {
    const std::unique_ptr<TZELVariable> record = follow.kernel().GetVariableManager()->GetVariable(id);
    if (!record || !record->VariableValue) throw ResponseError("the kernel sent no value record");
    wanted = access::textToTypedValue(record->VariableValue->ValueType, words[1], kDecimalPoint);
  } catch (const access::UnknownVariableType& e) {
    tell(quoted(words[0]) + ": " + e.what());
    return kUsage;
  } catch (const ConversionError& e) {
    tell(quoted(words[0]) + ": " + e.what());
    return kUsage;
  } catch (const std::exception& e) {
    return follow.failed(e, quoted(words[0]) + ": ");
  }
  VariableWatch watch(follow.kernel(), {id}, watchSettings(settings));
  try {
    watch.start();
  } catch (const std::exception& e) {
    return follow.failed(e);
  }
  const access::VariableState present = watch.present().front();
  if (holds(present.value(), wanted)) return kOk;
  // Ctrl-C is left to the system: an interrupted wait must not read as a wait that was met.
  return follow.run(watch, [&](const WatchEvent& event) -> std::optional<int> {
    if (event.kind == WatchEvent::Kind::Removed) return kFault;
    if (event.kind != WatchEvent::Kind::Changed && event.kind != WatchEvent::Kind::Updated) return std::nullopt;
    if (holds(event.variable.value(), wanted)) return kOk;
    return std::nullopt;
  });
}

}  // namespace zel::zelcall
