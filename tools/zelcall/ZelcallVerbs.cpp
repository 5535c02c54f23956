/*
 * Carries out a verb from the command line. runVerb checks the verb's options and, for get, set
 * and run, the number of operands before any kernel object is made; watch and wait go on to
 * runWatch and runWait. The other three use a VerbRun, which sets up the kernel facade and passes
 * each operand through forEach, where an exception becomes a message and an exit code. Results go
 * to the output stream, failures to the tell callback, and the first failure decides the exit
 * code.
 */
#include "ZelcallVerbs.h"

#include "StandardStreams.h"
#include "TraceWriter.h"
#include "tools/common/VarValueJson.h"
#include "ZelcallConnection.h"
#include "ZelcallExit.h"
#include "ZelcallWatch.h"
#include "client/json/JsonWriter.h"
#include "tools/common/JsonValues.h"

#include "access/NameOrID.h"
#include "access/VariableWrite.h"
#include "api/UZELObjectManager.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "client/types/ValueText.h"
#include "kernel/UZELKernel.h"

#include <algorithm>
#include <memory>

namespace zel::zelcall {
namespace {

using cli::CommandLineError;

// zelcall's words are UTF-8 whatever the locale, and so are its numbers: a decimal point, as
// in the JSON it reads and prints.
constexpr char kDecimalPoint = '.';

std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// One verb's run: the facade, the trace, and the first failure's exit code.
class VerbRun {
 public:
  VerbRun(const Settings& settings, const Target& target, std::FILE* out,
          const std::function<void(const std::string&)>& tell)
      : settings_(settings), target_(target), out_(out), tell_(tell), kernel_(makeKernel(target)) {
    const IService* used[] = {kernel_->GetVariableManager().get(), kernel_->GetScriptManager().get(),
                              kernel_->GetScriptEngine().get(), kernel_->GetObjectManager().get()};
    // Settings and trace are applied service by service, so a verb that starts to use another
    // service needs it in this list too.
    for (const IService* s : used) configureProxy(s->Rio(), settings, settings.trace ? &trace_ : nullptr);
  }

  int get(std::span<const std::string> words) {
    // A fault on one word does not stop the rest: with A, a missing B and C, the values of A and C
    // are printed and the exit code is kFault.
    for (const std::string& word : words)
      if (!forEach(word, [&] { getOne(word); })) break;
    return finish();
  }

  int set(std::span<const std::string> words) {
    // Pairs are written one after another with no rollback, so those before a failure stay
    // written. runVerb has already refused an odd number of words.
    for (std::size_t i = 0; i + 1 < words.size(); i += 2)
      if (!forEach(words[i], [&] { setOne(words[i], words[i + 1]); })) break;
    return finish();
  }

  int run(const std::string& word) {
    forEach(word, [&] { runOne(word); });
    return finish();
  }

 private:
  static std::unique_ptr<TZELKernel> makeKernel(const Target& target) {
    try {
      return std::make_unique<TZELKernel>(target.host, target.port);
    } catch (const std::exception& e) {
      throw CommandLineError(e.what());  // a host that makes no URL, as for a generic call
    }
  }

  // Runs one variable's or script's part; a failure of a call is told with the word. False
  // when the run cannot go on: the kernel cannot be reached or understood.
  template <class Part>
  bool forEach(const std::string& word, Part&& part) {
    // A part that reports its own trouble through fail and returns normally counts as done here,
    // so the next word still gets its turn.
    try {
      part();
      return true;
    } catch (const std::exception& e) {
      const int code = exitCodeOf(e);
      fail(code, quoted(word) + ": " + callFailureReport(e, target_.host, target_.port, settings_.user.has_value()));
      return code == kFault;
    }
  }

  // Keeps the first code: a kUsage from one pair followed by a kFault from the next exits with
  // kUsage, though both messages are told.
  void fail(int code, const std::string& message) {
    std::fflush(out_);  // what came before stays before it
    trace_.finish();
    tell_(message);
    if (exit_ == kOk) exit_ = code;
  }

  int finish() {
    trace_.finish();
    std::fflush(out_);
    return exit_;
  }

  // The variable the word names and its record; none after telling that there is none.
  struct Found {
    std::uint16_t id;
    std::unique_ptr<TZELVariable> record;
  };
  // A returned Found has a record with a value, so callers dereference both unchecked. A fault
  // while resolving the word is told here as a missing variable; other exceptions pass on to
  // forEach.
  std::optional<Found> findVariable(const std::string& word) {
    std::int32_t resolved = 0;
    try {
      resolved = access::variableIDOf(*kernel_, word);
    } catch (const FaultError& e) {
      fail(kFault, "no variable " + quoted(word) + " (the kernel: " + e.what() + ")");
      return std::nullopt;
    }
    const std::uint16_t id = access::kernelID(resolved);
    const auto variables = kernel_->GetVariableManager();
    if (!variables->VariableExists(id)) {
      fail(kFault, "no variable " + quoted(word));
      return std::nullopt;
    }
    Found found{id, variables->GetVariable(id)};
    if (!found.record || !found.record->VariableValue) throw ResponseError("the kernel sent no value record");
    return found;
  }

  void getOne(const std::string& word) {
    const std::optional<Found> v = findVariable(word);
    if (!v) return;
    const TZELVarValue& value = *v->record->VariableValue;
    if (!settings_.json) {
      const std::string line = plainVarValue(value) + "\n";
      std::fwrite(line.data(), 1, line.size(), out_);
      return;
    }
    // The word may have been an ID, so the name is asked of the kernel. The plain output does
    // without this extra call.
    const std::string name = kernel_->GetObjectManager()->GetName(v->id);
    JsonWriter json;
    json.beginObject();
    json.key("name");
    json.string(name);
    json.key("id");
    json.integer(v->id);
    json.key("type");
    emitSlot(json, typeOf<TZELVarType>(), &value.ValueType);
    json.key("value");
    emitVarValue(json, value);
    json.endObject();
    json.raw("\n");
    std::fwrite(json.text().data(), 1, json.text().size(), out_);
  }

  // The variable is read first because its present type decides how the text is converted. Text
  // that does not convert gives kUsage and leaves this variable unwritten, while later pairs still
  // go ahead.
  void setOne(const std::string& word, const std::string& text) {
    const std::optional<Found> v = findVariable(word);
    if (!v) return;
    access::TypedValue value;
    try {
      value = access::textToTypedValue(v->record->VariableValue->ValueType, text, kDecimalPoint);
    } catch (const access::UnknownVariableType& e) {
      fail(kUsage, quoted(word) + ": " + e.what());
      return;
    } catch (const ConversionError& e) {
      fail(kUsage, quoted(word) + ": " + e.what());
      return;
    }
    access::writeTypedValue(*kernel_->GetVariableManager(), v->id, value);
  }

  void runOne(const std::string& word) {
    std::int32_t resolved = 0;
    try {
      resolved = access::scriptIDOf(*kernel_, word);
    } catch (const FaultError& e) {
      fail(kFault, "no script " + quoted(word) + " (the kernel: " + e.what() + ")");
      return;
    }
    const std::uint16_t id = access::kernelID(resolved);
    if (!kernel_->GetScriptManager()->ScriptExists(id)) {
      fail(kFault, "no script " + quoted(word));
      return;
    }
    // The second argument is whether to wait, hence the negation of --no-wait.
    std::string output = kernel_->GetScriptEngine()->ExecuteScript(id, !settings_.noWait);
    // Output of nothing but white space is none, as ZELCommand shows it.
    if (trimXmlSpace(output).empty()) return;
    // Output "done" gets a line end, while "done\n" is printed as it is.
    if (!output.ends_with('\n')) output += '\n';
    std::fwrite(output.data(), 1, output.size(), out_);
  }

  const Settings& settings_;
  const Target& target_;
  std::FILE* out_;
  const std::function<void(const std::string&)>& tell_;
  // Declared before kernel_, so it is destroyed after it: the kernel's proxies are given this
  // object's address.
  TraceWriter trace_{&standardError};
  std::unique_ptr<TZELKernel> kernel_;
  int exit_ = kOk;
};

// "get, watch" as a sentence says it: "get and watch".
std::string spokenList(std::string_view list) {
  // Replaces the last comma alone: "get, watch, wait" becomes "get, watch and wait", and a single
  // name stays as it is.
  std::string text(list);
  if (const std::size_t last = text.rfind(", "); last != std::string::npos) text.replace(last, 2, " and ");
  return text;
}

std::string_view nameOf(Verb verb) {
  for (const VerbDoc& v : verbDocs())
    if (v.verb == verb) return v.name;
  return {};
}

}  // namespace

// Without a verb, as in a generic call, a scoped option is refused. The first misplaced option
// ends the check; with a scope of "get, watch", --json given to run is told as an option of get
// and watch only.
void requireVerbOptions(std::optional<Verb> verb, const Settings& settings) {
  for (const cli::OptionDoc* o : settings.scopedGiven)
    if (!verb || !cli::belongsTo(*o, nameOf(*verb)))
      throw CommandLineError("--" + std::string(o->longName) + " is an option of " + spokenList(o->scope) + " only");
}

int runVerb(Verb verb, std::span<const std::string> words, const Settings& settings, const Target& target,
            std::FILE* out, const std::function<void(const std::string&)>& tell) {
  requireVerbOptions(verb, settings);
  switch (verb) {
    case Verb::Get:
      if (words.empty()) throw CommandLineError("get needs at least one NAME-OR-ID");
      return VerbRun(settings, target, out, tell).get(words);
    case Verb::Set:
      if (words.empty()) throw CommandLineError("set needs NAME-OR-ID VALUE");
      // For the words A 1 B, the message names B as the one without a value, and A is not written
      // either.
      if (words.size() % 2 != 0)
        throw CommandLineError("set takes NAME-OR-ID VALUE pairs: " + quoted(words.back()) + " has no VALUE");
      return VerbRun(settings, target, out, tell).set(words);
    case Verb::Run:
      if (words.size() != 1) throw CommandLineError("run takes one NAME-OR-ID");
      return VerbRun(settings, target, out, tell).run(words.front());
    case Verb::Watch:
      // No check on the words here: an empty list means every variable.
      return runWatch(words, settings, target, out, tell);
    case Verb::Wait:
      return runWait(words, settings, target, tell);
  }
  // Reached just for a value outside the enumerators, since each case above returns or throws.
  return kInternal;
}

}  // namespace zel::zelcall
