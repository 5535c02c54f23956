/*
 * Parses zelcall's command line and holds its documentation, both from one table in which each
 * entry pairs an option's description with a function that stores its value in a Settings.
 * parseCommandLine splits the words by the descriptions and runs the function of each option
 * found; a value that cannot be used ends it with a CommandLineError. asksForJsonErrors makes the
 * same split without running the functions, so it can answer for a line that parseCommandLine
 * refuses. toolDoc joins the descriptions, the exit code tables and the prose into one document,
 * whose parts refer to the constants defined before it.
 */
#include "ZelcallOptions.h"

#include "ZelcallExit.h"
#include "ZelcallVerbDocs.h"
#include "cli/FixedText.h"
#include "cli/IntegerText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace zel::zelcall {
namespace {

using cli::CommandLineError;
using cli::ValueKind;

// A count or an ID by the command lines' integer rule, within [lo, hi].
std::optional<long> parseNumber(std::string_view text, long lo, long hi) {
  // The number is read as 32 bits, so a bound above 2147483647 would have no effect. Both bounds
  // are inclusive. Text that is no integer and a number out of range both give nullopt, which lets
  // the caller word one message for either.
  const std::optional<std::int32_t> n = cli::integerOfText(text);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return *n;
}

// Mode::Call stands for "no mode chosen yet", so the first mode option passes. The same mode again
// passes as well, but a different one throws and names both: --list followed by --help gives
// "--help cannot be combined with --list". For that message the option is kept along with the
// mode.
void setMode(Settings& s, Mode mode, std::string_view option) {
  if (s.mode != Mode::Call && s.mode != mode)
    throw CommandLineError(std::string(option) + " cannot be combined with " + std::string(s.modeOption));
  s.mode = mode;
  s.modeOption = option;
}

// Seconds as a decimal number ("30", "0.5"), at most a day; 0 is no limit, as the library
// means it, and anything else at least a millisecond.
std::chrono::milliseconds parseTimeout(std::string_view text, std::string_view option) {
  // from_chars ignores the locale, so the decimal sign is a point everywhere. With the fixed
  // format it stops at an exponent: of "1e3" it reads the 1 and leaves r.ptr at the "e", which the
  // check below refuses as unread text.
  double seconds = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
  // The lower bound is written as a negated condition because from_chars also accepts "nan": a NaN
  // fails both comparisons and is refused, while a plain "seconds < 0.001" would let it through.
  // "inf" is caught by the upper bound.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ||
      !(seconds == 0 || seconds >= 0.001) || seconds > 86400)
    throw CommandLineError("bad " + std::string(option) + " '" + std::string(text) +
                           "' (seconds, from 0.001 to 86400, or 0 for no limit)");
  // Rounded up, so that a fraction of a millisecond lengthens the limit instead of shortening it:
  // "0.0015" becomes 2 ms, "0.5" exactly 500 ms. The largest value, 86400, gives 86400000 ms.
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

// A watch's period or limit: seconds as a decimal number, from a millisecond to a day.
std::chrono::milliseconds parseSeconds(std::string_view text, std::string_view option) {
  // parseTimeout does the reading and the range check, which leaves zero as the one value to
  // refuse here. Any spelling of it, such as "0.000", arrives as a count of 0 and is reported as
  // '0'.
  const std::chrono::milliseconds t = parseTimeout(text, option);
  if (t.count() == 0) throw CommandLineError("bad " + std::string(option) + " '0' (seconds, from 0.001 to 86400)");
  return t;
}

// The option that a command line which does not parse is searched for.
constexpr std::string_view kJsonErrors = "json-errors";

// Texts that name an exit code, joined with the code from its table when compiling.
constexpr cli::FixedText kTimeoutHelp = cli::joined(
    "wait at most SECONDS (a decimal number; 0 for no limit) for the connection and for the first byte of each "
    "answer, ExecuteScript's included; a kernel silent for longer is a transport failure (exit code ",
    cli::decimalText(kTransport), ")");
// With kTransport at 3 the text ends in "(exit code 3)". The option table takes only a view of it,
// so this text and its neighbours must be constants with static storage, defined before the table.
constexpr cli::FixedText kMaxTimeHelp = cli::joined(
    "let the whole call, from the connection to the answer's last byte, take at most SECONDS (0 for no limit; "
    "default 120 for calls that do not wait for the kernel's work, none for ExecuteScript with DoWait); a call "
    "that takes longer is a transport failure (exit code ",
    cli::decimalText(kTransport), ")");
constexpr cli::FixedText kMaxWaitHelp = cli::joined("end after SECONDS (a decimal number) with exit code ",
                                                    cli::decimalText(kTimeLimit), " (see EXIT STATUS)");
// The number of rounds and the search order are plain words here; only the exit code follows its
// table. A change in how credentials are found has to be made in this text by hand.
constexpr cli::FixedText kCredentialsText = cli::joined(
    "When the kernel (or a proxy server) asks for HTTP credentials, they come from ~/.netrc (\"machine HOST "
    "login NAME password SECRET\", or a \"default\" entry; quoted tokens allowed), which is refused, with a "
    "message, when group or others can read it; without an entry there, they are asked for on the terminal. "
    "They are asked once per run and server, and again only when the server refuses them (three rounds at "
    "most). With --user NAME only the password is asked for, and only an entry with that login is used. With "
    "neither, the call ends with exit code ",
    cli::decimalText(kTransport), ". Credentials never appear in a message or a trace.");

// The one table.
constexpr cli::Option<Settings> kOptions[] = {
    {{"host", 'H', "HOST", ValueKind::Host,
      "the kernel's host (ZEL_HOST when not given; default 127.0.0.1); also HOST:PORT, [IPv6]:PORT or "
      "http://HOST:PORT/"},
     [](Settings& s, std::string_view v) {
       // The port of HOST:PORT goes to hostPort, not to port, so -H and -P do not overwrite each
       // other, whichever comes first on the line.
       HostGiven given = parseHost(v);
       s.host = std::move(given.host);
       s.hostPort = given.port;
     }},
    {{"port", 'P', "PORT", ValueKind::Text,
      "the kernel's port (ZEL_PORT when not given; default 3773): decimal, or hexadecimal after $, x or 0x"},
     [](Settings& s, std::string_view v) {
       // Storing before checking does no harm: the exception leaves parseCommandLine, and its
       // unfinished Settings is destroyed with it. The same holds for --count.
       s.port = parsePort(v);
       if (!s.port) throw CommandLineError("bad port '" + std::string(v) + "'");
     }},
    {{"instance", 0, "N", ValueKind::Text, "send the instance ID N (1-65535) in a header, for IZELModule"},
     [](Settings& s, std::string_view v) {
       const auto n = parseNumber(v, 0, 65535);
       if (!n) throw CommandLineError("bad instance ID '" + std::string(v) + "'");
       // The upper bound given to parseNumber makes this cast lossless: 65535 still fits in 16
       // bits, and 65536 has been refused.
       s.instance = static_cast<std::uint16_t>(*n);
     }},
    {{"timeout", 0, "SECONDS", ValueKind::Text, kTimeoutHelp.view()},
     [](Settings& s, std::string_view v) { s.timeout = parseTimeout(v, "time-out"); }},
    {{"connect-timeout", 0, "SECONDS", ValueKind::Text,
      "wait at most SECONDS (0 for no limit) for the connection, instead of --timeout's limit"},
     [](Settings& s, std::string_view v) { s.connectTimeout = parseTimeout(v, "connect time-out"); }},
    {{"max-time", 0, "SECONDS", ValueKind::Text, kMaxTimeHelp.view()},
     [](Settings& s, std::string_view v) { s.maxTime = parseTimeout(v, "maximum time"); }},
    {{"trace", 'v', "", ValueKind::None,
      "write each request and answer (status line, headers, body) to stderr as they go; credentials show as ***"},
     [](Settings& s, std::string_view) { s.trace = true; }},
    {{"user", 0, "NAME", ValueKind::Text,
      "the user name to give when the kernel asks for credentials; the password comes from ~/.netrc, else from "
      "the terminal, never from the command line"},
     [](Settings& s, std::string_view v) {
       // An empty name can arrive as "--user=", which does give a value, but one of no length.
       if (v.empty()) throw CommandLineError("--user needs a NAME");
       // HTTP Basic authentication puts a colon between name and password, so a name cannot
       // contain one. Refusing it also stops NAME:PASSWORD from being taken as a long user name.
       if (v.find(':') != std::string_view::npos)
         throw CommandLineError("--user takes a NAME only; the password comes from the terminal or ~/.netrc");
       s.user = std::string(v);
     }},
    {{"allow-missing", 0, "", ValueKind::None,
      "send zero values (0, false, \"\", empty list, null record) for the parameters not given, instead of "
      "refusing the call"},
     [](Settings& s, std::string_view) { s.allowMissing = true; }},
    {{"pretty", 0, "", ValueKind::None,
      "print the JSON indented, two spaces a level, for reading; without it, it is one line, for pipes and programs"},
     [](Settings& s, std::string_view) { s.pretty = true; }},
    {{"raw", 0, "", ValueKind::None,
      "print the result alone and bare, as jq -r does: a string as it is (no quotes, no escapes), a number or "
      "boolean as its JSON text, then a newline; in-out values are left out. An operation whose result is a "
      "record or a list, or that has none, is refused before anything is sent"},
     [](Settings& s, std::string_view) { s.raw = true; }},
    {{kJsonErrors, 0, "", ValueKind::None,
      "when the call fails, write the error to stdout as well, as {\"error\": {\"kind\": ..., \"code\": <exit "
      "code>, \"message\": ...}} (see ERRORS AS JSON); the message on stderr and the exit code stay"},
     [](Settings& s, std::string_view) { s.jsonErrors = true; }},
    {cli::scoped("get, watch", {"json", 0, "", ValueKind::None,
                                "print each variable as a JSON object with its name, ID and type (watch: one per "
                                "change)"}),
     [](Settings& s, std::string_view) { s.json = true; }},
    {cli::scoped("run", {"no-wait", 0, "", ValueKind::None, "start the script and do not wait for it"}),
     [](Settings& s, std::string_view) { s.noWait = true; }},
    {cli::scoped("watch", {"initial", 0, "", ValueKind::None, "print the present values first, one line each"}),
     [](Settings& s, std::string_view) { s.initial = true; }},
    {cli::scoped("watch", {"count", 0, "N", ValueKind::Text, "end after N changes (1-1000000000), exit code 0"}),
     [](Settings& s, std::string_view v) {
       // The limit of a thousand million stays below the 32-bit maximum that parseNumber can read.
       s.count = parseNumber(v, 1, 1'000'000'000);
       if (!s.count) throw CommandLineError("bad count '" + std::string(v) + "' (1 to 1000000000)");
     }},
    {cli::scoped("watch, wait", {"max-wait", 0, "SECONDS", ValueKind::Text, kMaxWaitHelp.view()}),
     [](Settings& s, std::string_view v) { s.maxWait = parseSeconds(v, "--max-wait"); }},
    {cli::scoped("watch, wait",
                 {"poll", 0, "SECONDS", ValueKind::Text,
                  "read the variables every SECONDS and compare their times, instead of a message session (for a "
                  "kernel whose sessions say nothing about variables)"}),
     [](Settings& s, std::string_view v) { s.poll = parseSeconds(v, "--poll"); }},
    {cli::scoped("watch, wait",
                 {"interval", 0, "SECONDS", ValueKind::Text, "fetch the message session every SECONDS (default 0.1)"}),
     [](Settings& s, std::string_view v) { s.interval = parseSeconds(v, "--interval"); }},
    {cli::scoped("watch, wait",
                 {"no-reconnect", 0, "", ValueKind::None,
                  "end when the kernel cannot be reached, with the transport failure's exit code, instead of "
                  "trying again"}),
     [](Settings& s, std::string_view) { s.noReconnect = true; }},
    {{"list", 0, "", ValueKind::None,
      "print every operation with its parameter names and types, of all services or of the one SERVICE given; "
      "\"inout\" marks in-out parameters, [wire X] a parameter that travels under another name",
      cli::ownForm("[SERVICE]")},
     [](Settings& s, std::string_view) { setMode(s, Mode::List, "--list"); }},
    {{"describe", 0, "NAME", ValueKind::Described,
      "print what NAME is: an operation's signature (SERVICE.OPERATION, or OPERATION when one service has it), "
      "a record's fields with their types (inherited ones marked), an enumeration's enumerators, or a "
      "service's operations",
      cli::ownForm()},
     [](Settings& s, std::string_view v) {
       setMode(s, Mode::Describe, "--describe");
       // setMode lets a repeated --describe through, so the last name stands: "--describe A
       // --describe B" describes B.
       s.describeName = std::string(v);
     }},
    {{"completion", 0, "SHELL", ValueKind::Shell, "print the completion script for SHELL: bash, zsh or fish",
      cli::ownForm()},
     [](Settings& s, std::string_view v) {
       // The shell's name is stored as text, and this function does not check that it is a known
       // one.
       setMode(s, Mode::Completion, "--completion");
       s.shell = std::string(v);
     }},
    {{"help", 'h', "", ValueKind::None, "print this text", cli::ownForm()},
     [](Settings& s, std::string_view) { setMode(s, Mode::Help, "--help"); }},
    {{"version", 0, "", ValueKind::None, "print the version", cli::ownForm()},
     [](Settings& s, std::string_view) { setMode(s, Mode::Version, "--version"); }},
};

// Has one description per entry of kOptions, in the same order: parseCommandLine uses a single
// index for both tables. Being a constant with static storage, it can be pointed into for the
// whole run.
constexpr auto kOptionDocs = cli::docsOf(kOptions);

// The synopsis, from the same tables: the verbs first, then the generic call with the options
// that are not a verb's own, and the forms of their own.
std::vector<std::string> synopsisForms() {
  std::vector<std::string> forms;
  for (const cli::DocItem& v : verbItems()) forms.emplace_back(v.term);
  std::vector<cli::OptionDoc> callOptions;
  // The filter keeps the table's order. --json, scoped to "get, watch", is left out, while
  // --pretty, which has no scope, stays.
  std::ranges::copy_if(kOptionDocs, std::back_inserter(callOptions),
                       [](const cli::OptionDoc& o) { return o.scope.empty(); });
  std::ranges::move(cli::synopsisForms(callOptions, "SERVICE OPERATION [NAME=VALUE ...]"), std::back_inserter(forms));
  return forms;
}

// Written by hand and not derived from the code that reads values, so a form that is added or
// dropped there has to be changed here as well.
constexpr cli::DocItem kValueForms[] = {
    {"numbers, strings, booleans", "42, \"text\", true"},
    {"enumerations", "the enumerator name: VarType=vtInteger"},
    {"date-times", "their text: \"2024-01-01T00:00:00.000Z\", or null"},
    {"records",
     "objects by field name, null for none: Profile='{\"ProfileName\": \"p\", \"NamedValues\": [{\"Value\": 1, "
     "\"Name_\": \"on\"}]}'; a derived record type is named by \"$type\""},
    {"lists", "arrays: VariableIDs='[12345, 12346]'"},
    {"variants",
     "null, a JSON scalar, or {\"type\": \"xsd:short\", \"value\": 5} (byte, unsignedByte, short, unsignedShort, "
     "int, unsignedInt, long, float, double, boolean, string, dateTime, base64Binary)"},
    {"floats", "also \"NaN\", \"INF\", \"-INF\""},
};

// EXIT STATUS and the words of ERRORS AS JSON, from the tables of ZelcallExit.h.
constexpr auto kExitCodes = cli::exitCodeItems(kExitMeanings);
// This array holds the texts themselves, and kErrorKinds below only views of them, hence two
// constants instead of one. The entry for "http" has the code kTransport, so its text begins "3:
// the server answered with".
constexpr auto kErrorWordTexts = [] {
  std::array<cli::FixedText, std::size(kErrorWords)> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i)
    texts[i] = cli::joined(cli::decimalText(kErrorWords[i].code), ": ", kErrorWords[i].meaning);
  return texts;
}();
// The views point into kErrorWordTexts, which therefore has to be a constant of its own: texts
// built inside this lambda would be gone when it returns.
constexpr auto kErrorKinds = [] {
  std::array<cli::DocItem, std::size(kErrorWords)> items{};
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = {kErrorWords[i].word, kErrorWordTexts[i].view()};
  return items;
}();

// Text for the documentation only: nothing is read from the environment here, so a changed
// variable name or default has to be carried over by hand.
constexpr cli::DocItem kEnvironment[] = {
    {"ZEL_HOST", "the kernel's host when no -H/--host is given; empty counts as unset"},
    {"ZEL_PORT", "the kernel's port when no -P/--port is given; a value that is no port is a bad argument"},
    {"HOME", "where ~/.netrc is looked for"},
    {"http_proxy, no_proxy",
     "the proxy server to use, and the hosts reached without it; loopback addresses are always reached directly"},
};

// The hexadecimal port in the -P example is the default one: 0x0EBD is 14*256 + 11*16 + 13 = 3773.
// If the default changes, the term and its explanation change together.
constexpr cli::DocItem kExamples[] = {
    {"zelcall get Kitchen 12347", "the values of the variable named Kitchen and of the variable 12347"},
    {"zelcall set Temperature 21.5 Kitchen true", "writes two variables, each by its type"},
    {"zelcall run Hello", "runs the script named Hello and prints its output"},
    {"zelcall watch Kitchen Counter", "prints a line whenever Kitchen or Counter is written, until Ctrl-C"},
    {"zelcall watch --json | jq -c 'select(.changed)'", "every variable's changes as JSON lines, through jq"},
    {"zelcall wait GarageDoor false && zelcall run LockUp",
     "waits until GarageDoor is false (at once if it is), then runs the script LockUp"},
    {"zelcall IZELVariableManager GetVariable VariableID=12345", "a variable's whole record"},
    {"ZEL_HOST=192.168.1.20 zelcall IZELSimpleKernel GetKernelVersion", "the version of the kernel on another host"},
    {"zelcall IZELVariableManager WriteVariableFloat VariableID=12347 VarValue=21.5", "writes a float variable"},
    {"zelcall IZELVariableManager GetVariables VariableIDs=@- < ids.json",
     "the records of the IDs in a JSON file, read from standard input"},
    {"zelcall --timeout 5 IZELScriptEngine ExecuteScript ScriptID=23456 DoWait=true",
     "runs a script and waits for its output, five seconds at most"},
    {"zelcall --describe TZELVarProfile", "the fields of a record and their types"},
    {"name=$(zelcall --raw IZELVariableManager ReadVariableString VariableID=12348)",
     "a string variable's value in a shell variable, without quotes or escapes"},
    {"zelcall -P0x0EBD --pretty IZELVariableManager GetVariable VariableID=12345",
     "a variable's record, indented, from the kernel on port 3773 written in hexadecimal"},
    {"zelcall --user admin -v IZELSimpleKernel GetKernelVersion",
     "asks a kernel behind HTTP authentication as admin, showing the exchange on stderr"},
};

// The item lists of EXIT STATUS and ERRORS AS JSON follow the tables in ZelcallExit.h, but numbers
// inside the prose do not: the "code" of 3 in the JSON sample is kTransport's value written out.
// The sections refer to the constants above, which must stay defined before them.
const cli::DocSection kSections[] = {
    {"VERBS", "Verbs:",
     "NAME-OR-ID names a variable or script: exactly five decimal digits are its ID, any other word its name, "
     "which the kernel looks up (as ZELCommand's -SET and -RUN read them). Numbers take a decimal point whatever "
     "the locale; a negative one is a VALUE, not an option (set Counter -7). A variable or script that does not exist, "
     "a VALUE that does not convert and a call that fails "
     "are each told on stderr, naming the variable; get and set go on with the others and exit with the first "
     "failure's code, except after a transport failure or an unreadable answer, which end the run at once.",
     verbItems()},
    {"ARGUMENTS", "Arguments:",
     "NAME is a parameter's name (declared or wire name); every parameter must be given unless --allow-missing "
     "is. VALUE is JSON, @FILE for a file holding the JSON, or @- for JSON read from standard input (once per "
     "call). A VALUE that is not valid JSON is taken as a string (VarName=Kitchen), unless it begins like JSON "
     "(with {, [ or \") or comes from a file: then the error says at which line and column it broke. For a string "
     "parameter any VALUE that is not a JSON string is taken as the text itself (VarValue=42 sends \"42\").",
     kValueForms},
    {"EXIT STATUS", "Exit codes:", "", kExitCodes},
    {"ERRORS AS JSON", "Errors as JSON:",
     "With --json-errors a failure is written to stdout as one line of JSON as well, whatever failed (the command "
     "line included); stderr and the exit code are as without it:\n\n"
     "  {\"error\": {\"kind\": \"transport\", \"code\": 3, \"message\": \"the kernel refused ...\"}}\n\n"
     "\"code\" is always the exit code, a number; the fault's own code, a text, is \"faultcode\". \"message\" "
     "is what stderr says after \"zelcall: \" (without the usage), a fault's its faultstring. \"kind\" is one "
     "of these words, which stay:",
     kErrorKinds},
    {"ENVIRONMENT", "Environment:",
     "The host and port come from the option when one is given, else from the environment, else the defaults "
     "127.0.0.1 and 3773.",
     kEnvironment},
    {"COMPLETION", "Completion:",
     "zelcall --completion SHELL prints a script that completes options, services, operations, parameter names "
     "(NAME=) and enumerators. The package installs one for each shell where the shell looks for it; by hand:\n\n"
     "  source <(zelcall --completion bash)\n"
     "  zelcall --completion zsh > ~/.zfunc/_zelcall       # ~/.zfunc in fpath before compinit\n"
     "  zelcall --completion fish > ~/.config/fish/completions/zelcall.fish"},
    {"CREDENTIALS", "Credentials:", kCredentialsText.view()},
    {"EXAMPLES", "Examples:", "", kExamples},
    {"SEE ALSO", "", "ZELCommand(1), zel-kernel-sim(1)"},
};

}  // namespace

// The span covers the constant table, so it and pointers into it stay valid until the program
// ends.
std::span<const cli::OptionDoc> optionDocs() { return kOptionDocs; }

// The options are applied in the order the split lists them, so of a repeated one the last counts:
// "--timeout 5 --timeout 10" leaves 10000 ms. Any exception passes to the caller, who then gets no
// Settings at all.
Settings parseCommandLine(std::span<char* const> words, std::vector<std::string>& operands) {
  Settings s;
  cli::ParsedLine line = cli::splitCommandLine(kOptionDocs, words);
  for (const cli::ParsedOption& o : line.options) {
    // The index picks the function here and the description on the next line. Options without a
    // value have functions that ignore the value passed.
    kOptions[o.index].apply(s, o.value);
    // An option that belongs to certain verbs is only noted here, not refused, because the verb is
    // still an unexamined operand. --count adds its description, with the scope "watch"; --host
    // adds nothing; an option given twice is noted twice.
    if (!kOptionDocs[o.index].scope.empty()) s.scopedGiven.push_back(&kOptionDocs[o.index]);
  }
  // Done last, so the caller's operands are unchanged when an option's value is refused.
  operands = std::move(line.operands);
  return s;
}

// Needed because a refused line yields no Settings to read jsonErrors from. Values are not looked
// at: "--port=x --json-errors" splits well and gives true, although parseCommandLine throws for
// the port.
bool asksForJsonErrors(std::span<char* const> words) {
  const auto isJsonErrors = [](const cli::OptionDoc& o) { return o.longName == kJsonErrors; };
  try {
    // Split as the parser splits: a value word that reads "--json-errors" is a value.
    const cli::ParsedLine line = cli::splitCommandLine(kOptionDocs, words);
    // The parsed options carry only an index, so the option is recognised by the long name in its
    // description, the same constant the table uses.
    return std::any_of(line.options.begin(), line.options.end(),
                       [&](const cli::ParsedOption& o) { return isJsonErrors(kOptionDocs[o.index]); });
  } catch (const CommandLineError&) {
    // A line that does not split: the option as a word of its own.
    for (const char* word : words) {
      // Only the exact word counts, so "--json-errors=1" does not match. After a lone "--" come
      // operands, which ends the search: "--nosuch --json-errors" gives true, "--nosuch --
      // --json-errors" false. Without a split, values cannot be told from options, and a value
      // spelled like the option counts as the option.
      const std::string_view w = word;
      if (w == "--") break;
      if (w.starts_with("--") && w.substr(2) == kJsonErrors) return true;
    }
    return false;
  }
}

// Built when the documentation is first asked for (--help, the man page), not at every start.
const cli::ToolDoc& toolDoc() {
  // The order of the three statics matters: forms owns the strings, synopsis holds views of them,
  // and doc refers to synopsis. Each is built once, on the first call, and lives to the end of the
  // program. forms is const because adding to it could move the strings and leave the views
  // dangling.
  static const std::vector<std::string> forms = synopsisForms();
  static const std::vector<std::string_view> synopsis(forms.begin(), forms.end());
  // The options and sections come from the constants above, so a new entry in kOptions appears in
  // the documentation without a change here.
  static const cli::ToolDoc doc{
      "zelcall",
      "read and write a ZEL kernel's variables, run its scripts, call any operation of its services",
      synopsis,
      "The verbs get, set and run read and write variables and run scripts by their names or IDs; watch follows "
      "variables as they change and wait waits for a value (see VERBS).\n\n"
      "A word that is not a verb is a service: zelcall calls OPERATION of the kernel service SERVICE (an "
      "interface name such as IZELVariableManager) at "
      "http://HOST:PORT/soap/SERVICE and prints the outcome as one JSON object on one line (indented with "
      "--pretty; the result alone and bare with --raw):\n\n"
      "  {\"result\": <the result, null when the operation has none>, \"<in-out parameter>\": <its value>, ...}\n\n"
      "in-out parameters follow \"result\" in declaration order. Records in the output are objects by field name "
      "with absent ones null; values use the forms of ARGUMENTS.",
      kOptionDocs,
      "Options may stand anywhere before a lone \"--\"; every word after it is a NAME=VALUE. An option's value is "
      "the next word, or follows \"=\" (--port=3773), or is joined to a short option (-P3773).",
      kSections,
  };
  // A reference to the one static document: later calls return the same object without building
  // anything.
  return doc;
}

}  // namespace zel::zelcall
