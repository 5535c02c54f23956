/*
 * Turns the command-line words into a Settings value and holds the text from which the help is
 * made. One table ties each option's name and help line to the small function that stores its
 * value, so parsing and documentation draw on the same entries. parseCommandLine starts from the
 * defaults in Settings, lets the table's functions overwrite fields, and takes the word left over
 * as the data file. A port out of range or a second data file ends in a CommandLineError. toolDoc
 * hands out the documentation assembled from the constants.
 */
#include "SimOptions.h"

#include "cli/FixedText.h"
#include "cli/IntegerText.h"

#include <cstdint>
#include <optional>

namespace zel::sim {
namespace {

using cli::CommandLineError;
using cli::ValueKind;

const cli::Option<Settings> kOptions[] = {
    {{"port", 0, "P", ValueKind::Text, "listen on port P (default 3773, the kernel's port); 0 picks a free port"},
     [](Settings& s, std::string_view v) {
       // Written as the programs that call it write a port (3773, 0x0EBD, $EBD).
       const std::optional<std::int32_t> p = cli::integerOfText(v);
       // The empty result is tested first, since it must not be dereferenced. The signed 32-bit
       // type lets -1 and 65536 arrive as themselves and be refused, while 0 and 65535 pass.
       if (!p || *p < 0 || *p > 65535) throw CommandLineError("bad port '" + std::string(v) + "'");
       s.port = *p;
     }},
    {{"bind", 0, "ADDRESS", ValueKind::Host,
      "listen on ADDRESS, an IPv4 or IPv6 address (default 127.0.0.1: only this machine can connect)"},
     [](Settings& s, std::string_view v) { s.bind = std::string(v); }},
    {{"log", 0, "FILE", ValueKind::File, "write one JSON line per call answered to FILE (see LOG)"},
     [](Settings& s, std::string_view v) { s.logFile = std::string(v); }},
    {{"user", 0, "NAME:PASSWORD-FILE", ValueKind::Text,
      "require HTTP Basic credentials: the user NAME with the password on the first line of PASSWORD-FILE, a "
      "file only its owner may read; other requests are answered 401"},
     [](Settings& s, std::string_view v) { s.user = std::string(v); }},
    {{"no-sessions", 0, "", ValueKind::None,
      "switch the message sessions off: every IZELSOAPServer call answers a fault, as a kernel's whose sessions "
      "tell nothing"},
     [](Settings& s, std::string_view) { s.sessions = false; }},
    {{"help", 'h', "", ValueKind::None, "print this text"}, [](Settings& s, std::string_view) { s.help = true; }},
    {{"version", 0, "", ValueKind::None, "print the version"}, [](Settings& s, std::string_view) { s.version = true; }},
};

// Derived from the option table, so an option added there is documented too. It has to stand
// between kOptions and kDoc, because constants of one file are initialised in the order they are
// written.
const auto kOptionDocs = cli::docsOf(kOptions);

// Nothing ties these lines to the option table: a new option has to be added here by hand.
constexpr std::string_view kSynopsis[] = {
    "[--port P] [--log FILE] [DATAFILE]",
    "[--bind ADDRESS] [--user NAME:PASSWORD-FILE] [--no-sessions] [--port P] [--log FILE] [DATAFILE]",
    "--help | --version",
};

constexpr auto kExitCodes = cli::exitCodeItems(kExitMeanings);

constexpr cli::DocItem kExamples[] = {
    {"zel-kernel-sim", "the built-in sample on 127.0.0.1:3773, where ZELCommand and zelcall look by default"},
    {"zel-kernel-sim --port 0 --log calls.jsonl house.json",
     "the variables and scripts of house.json on a free port, with a log of every call"},
    {"zel-kernel-sim --user admin:$HOME/.zel-password",
     "asks for HTTP Basic credentials: user admin, the password in that file (chmod 600)"},
};

// The JSON sample is escaped twice, once for C++ and once for JSON: the kernel_dir value is
// printed with doubled backslashes, which JSON reads as C:\ZEL\.
constexpr cli::DocSection kSections[] = {
    {"DATA FILE", "Data file:",
     "DATAFILE is JSON; without it a built-in sample with a variable of each type, two scripts, a module library "
     "with two instances and two script functions is served:\n\n"
     "  {\"version\": 516, \"kernel_dir\": \"C:\\\\ZEL\\\\\", \"runlevel\": 1, \"licensee\": \"\",\n"
     "   \"live_update_version\": \"\",\n"
     "   \"variables\": [{\"id\": 12345, \"name\": \"Kitchen\", \"type\": \"vtBoolean\", \"value\": false,\n"
     "                  \"parent\": 0, \"updated\": \"2024-01-01T00:00:00.000Z\", \"changed\": \"...\",\n"
     "                  \"binary\": false, \"profile\": {\"ProfileName\": \"...\", \"NamedValues\": []}}],\n"
     "   \"scripts\": [{\"id\": 23456, \"name\": \"Hello\", \"output\": \"Hello world\", \"file\": \"Hello.php\",\n"
     "                \"type\": \"stPHPScript\", \"parent\": 0, \"broken\": false}],\n"
     "   \"faults\": {\"write\": [12351], \"execute\": [23457]}}\n\n"
     "Types: vtBoolean, vtInteger, vtFloat, vtString (a value of that JSON kind), vtVariant (a JSON scalar or "
     "{\"type\": \"xsd:int\", \"value\": 5}), vtArray (a list of {\"index\": 0 or \"key\", \"type\": \"vt...\", "
     "\"value\": ...}). Writes to IDs in faults.write and runs of IDs in faults.execute answer faults. New variables "
     "and scripts take the lowest free ID from 10000.\n\n"
     "Module libraries, instances and script functions: \"libraries\": [{\"id\", \"name\", \"file\", \"loaded\", "
     "\"modules\": [{\"id\", \"name\", \"type\", \"parent_requirements\", \"implemented\", \"searching\", "
     "\"status_variables\": [{\"ident\", \"name\", \"type\", \"action\"}], \"functions\"}]}], "
     "\"instances\": [{\"id\", \"name\", \"module\", \"connected_to\", \"status_variables\": {\"STATE\": 12345}}], "
     "\"functions\": [{\"name\", \"parameters\": [{\"description\", \"type\"}], \"result\"}]."},
    {"LOG", "Log:",
     "--log FILE writes one JSON line per call, flushed before the answer is sent:\n\n"
     "  {\"service\": ..., \"operation\": ..., \"soapaction\": ..., \"args\": {declared name: value}, \"fault\": null "
     "or "
     "text}"},
    {"EXIT STATUS", "Exit codes:", "", kExitCodes},
    {"ENVIRONMENT", "Environment:", "The simulator reads no environment variables."},
    {"EXAMPLES", "Examples:", "", kExamples},
    {"SEE ALSO", "", "ZELCommand(1), zelcall(1)"},
};

// The default port, the limit of 1000 messages and the HTTP codes are plain text here, so a change
// to the code behind them must be repeated by hand.
const cli::ToolDoc kDoc{
    "zel-kernel-sim",
    "a ZEL kernel simulator for trying out and testing ZELCommand and its client library",
    kSynopsis,
    "Serves the kernel's SOAP services at http://ADDRESS:P/soap/<Interface> and prints \"listening on ADDRESS:P\" "
    "once it accepts connections. SIGINT or SIGTERM stops it (exit code 0).\n\n"
    "P is 3773 (the kernel's port) unless --port says otherwise; --port 0 picks a free port. ADDRESS is 127.0.0.1 "
    "unless --bind says otherwise.\n\n"
    "Every operation of the kernel's 13 services is answered, from a state made from DATAFILE: the identity "
    "service, variables, scripts and the script engine, the object tree (categories, events, media, timers), "
    "module libraries and instances with their data, and message sessions. Writes and runs change the state for "
    "later calls. A fault is answered with HTTP 500; other paths answer 404, methods other than POST 405.\n\n"
    "Message sessions (IZELSOAPServer) queue a message for every write to a variable (sender: the variable, "
    "message 1001, data: the value written) until the session's next fetch, at most 1000 per session. They live "
    "as long as the process: a simulator started again on the same port with the same data knows none of the "
    "sessions of the one before, as a restarted kernel would, and writes made to the one before are gone.",
    kOptionDocs,
    "",
    kSections,
};

}  // namespace

// Only fills in the settings: --help and --version merely set flags, so the caller must look at
// them before it starts to serve.
Settings parseCommandLine(std::span<char* const> words) {
  Settings s;
  const std::vector<std::string> operands = cli::applyCommandLine(kOptions, s, words);
  // No operand leaves dataFile empty and one is taken; two, as in "a.json b.json", are refused
  // rather than one being silently dropped.
  if (operands.size() > 1) throw CommandLineError("only one DATAFILE is read");
  if (!operands.empty()) s.dataFile = operands[0];
  return s;
}

// The reference stays valid until the program ends. Initialisers of globals in other files should
// not call this, as kDoc may not be built yet.
const cli::ToolDoc& toolDoc() { return kDoc; }

}  // namespace zel::sim
