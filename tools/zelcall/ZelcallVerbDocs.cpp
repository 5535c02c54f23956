/*
 * Keeps one row per zelcall verb and hands it out in several shapes: the rows themselves, the bare
 * names, a lookup by word, and documentation items whose terms also list the verb's own options.
 * Those options come from optionDocs(), so a changed option row reaches the terms without an edit
 * here. The two texts that name an exit code are put together when compiling, and the table holds
 * views into them.
 */
#include "ZelcallVerbDocs.h"

#include "ZelcallExit.h"
#include "ZelcallOptions.h"
#include "cli/FixedText.h"

#include <string>

namespace zel::zelcall {
namespace {

// Texts that name an exit code, joined with the code from its table when compiling.
constexpr cli::FixedText kWatchText = cli::joined(
    "prints a line for each write to the variables (every variable when none is named) as it happens, flushed at "
    "once: the time of the write, the name and the value, with \"(unchanged)\" after a write of the value the "
    "variable held; with --json each line is {\"time\", \"name\", \"id\", \"type\", \"value\", \"changed\": true "
    "or false}. Writes faster than --interval come together into the latest value. After a lost session (a kernel "
    "that restarted) it prints a re-sync line ({\"resync\": true}), then each value that changed meanwhile. A kernel "
    "that cannot be reached is told once on stderr and tried again, with a growing delay, unless --no-reconnect. "
    "--initial prints the present values first ({\"initial\": true}); --count N ends after N changes; --max-wait "
    "ends with exit code ",
    cli::decimalText(kTimeLimit),
    "; otherwise Ctrl-C ends it, with exit code 0. Variables made later join after a re-sync");
constexpr cli::FixedText kWaitText = cli::joined(
    "waits until the variable holds VALUE, converted by the variable's type as set converts it, and exits 0 (at once "
    "when it already does); with --max-wait, exit code ",
    cli::decimalText(kTimeLimit), " when the time passes first. Prints nothing");

// The row order is the order in which names and documentation items come out. verbNamed finds a
// verb through its row alone.
constexpr VerbDoc kVerbs[] = {
    {Verb::Get, "get", "NAME-OR-ID ...",
     "prints each variable's value on a line of its own: a string as it is, a number as its JSON text, a boolean as "
     "true or false, a variant or an array as JSON; with --json each line is {\"name\": ..., \"id\": ..., \"type\": "
     "..., \"value\": ...}"},
    {Verb::Set, "set", "NAME-OR-ID VALUE [NAME-OR-ID VALUE ...]",
     "writes each VALUE into its variable by the variable's type, converted as ZELCommand's -SET converts it: a "
     "boolean from a number (not 0 is true) or true/false in any case, an integer from decimal or hexadecimal "
     "($FF, 0xFF), a float with a decimal point, a string as it is"},
    {Verb::Run, "run", "NAME-OR-ID",
     "runs the script, waits for it and prints its output (nothing when it is only white space); with --no-wait "
     "the kernel starts it and answers at once"},
    {Verb::Watch, "watch", "[NAME-OR-ID ...]", kWatchText.view()},
    {Verb::Wait, "wait", "NAME-OR-ID VALUE", kWaitText.view()},
};

}  // namespace

std::span<const VerbDoc> verbDocs() { return kVerbs; }

std::vector<std::string_view> verbNames() {
  std::vector<std::string_view> names;
  for (const VerbDoc& v : kVerbs) names.push_back(v.name);
  return names;
}

// The match is exact: "get" gives Verb::Get, while "Get" and an empty word give none.
std::optional<Verb> verbNamed(std::string_view word) {
  for (const VerbDoc& v : kVerbs)
    if (v.name == word) return v.verb;
  return std::nullopt;
}

// Both statics are built once, in the first call, the terms before the items that read them.
// optionDocs() must not call back into this function meanwhile, since re-entering a static's
// initialisation is undefined.
std::span<const cli::DocItem> verbItems() {
  // Made when first asked for: other files' tables are built from it as the program starts.
  static const std::vector<std::string> terms = [] {
    std::vector<std::string> t;
    for (const VerbDoc& v : kVerbs) {
      // The verb's own options, from their rows in the option table, in its order.
      std::string term(v.name);
      // An option with an empty scope is tied to no verb and stays out of the term. For get, a
      // json row without a value name turns "get" into "get [--json]", and the operands follow.
      for (const cli::OptionDoc& o : optionDocs())
        if (!o.scope.empty() && cli::belongsTo(o, v.name))
          term += " [--" + std::string(o.longName) + (o.valueName.empty() ? "" : " " + std::string(o.valueName)) + "]";
      t.push_back(term + " " + std::string(v.operands));
    }
    return t;
  }();
  static const std::vector<cli::DocItem> items = [] {
    std::vector<cli::DocItem> i;
    // One index serves both, because terms received one entry per row in the same order.
    for (std::size_t v = 0; v < std::size(kVerbs); ++v) i.push_back({terms[v], kVerbs[v].text});
    return i;
  }();
  return items;
}

}  // namespace zel::zelcall
