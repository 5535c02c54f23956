/*
 * Turns the command line and an optional configuration file into Settings, and holds the texts of
 * --help and the man page. One table, kOptions, ties the documentation of an option to the setter
 * that checks and stores its value. parseCommandLine() applies the table to the command line and,
 * when that names a file, once more to the file's words from configWords() followed by the command
 * line's. The documentation constants build on one another from kOptions down to kDoc, which
 * toolDoc() hands out, so their order matters.
 */
#include "MqttOptions.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace zel::mqtt {
namespace {

using cli::CommandLineError;
using cli::ValueKind;

// Seconds as a decimal number ("30", "0.5"), from a millisecond to a day.
std::chrono::milliseconds parseSeconds(std::string_view text, std::string_view option) {
  double seconds = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
  // The fixed format takes no exponent, and the test of r.ptr refuses whatever is left unread, so
  // "1e3" and "30s" are both errors. A negative number falls under the lower limit.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || seconds < 0.001 || seconds > 86400)
    throw CommandLineError("bad " + std::string(option) + " '" + std::string(text) +
                           "' (seconds, from 0.001 to 86400)");
  // Rounded up to whole milliseconds: 0.0015 becomes 2 ms, and the least value, 0.001, stays 1 ms
  // and does not become 0.
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

// "a,b,c" as its words; empty words are left out.
std::vector<std::string> listOf(std::string_view text) {
  std::vector<std::string> words;
  // "a,,b," gives a and b: the empty word between the commas is skipped, and after the last comma
  // nothing is left to read. Blanks are kept as part of a word.
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    if (std::string_view w = text.substr(0, comma); !w.empty()) words.emplace_back(w);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return words;
}

// A topic we publish under: no wildcards, no empty levels at its ends.
std::string topicPrefix(std::string_view text, std::string_view option) {
  // MQTT allows + and # in subscription filters only, not in a topic that is published to.
  // "home/zel" passes; "/zel" and "zel/" do not, as further levels are put behind the prefix with
  // a / of their own.
  if (text.empty() || text.find_first_of("+#") != std::string_view::npos || text.front() == '/' || text.back() == '/')
    throw CommandLineError("bad " + std::string(option) + " '" + std::string(text) +
                           "': a topic without +, # or a / at either end");
  return std::string(text);
}

// A row is the option's documentation and its setter. The setters run for the words of the
// configuration file as well as for those of the command line, and twice for the latter when there
// is a file, so they should do nothing but check the value and write to the Settings they are
// given. A bad value is reported by throwing CommandLineError.
const cli::Option<Settings> kOptions[] = {
    {{"host", 'H', "HOST", ValueKind::Host,
      "the kernel's host (ZEL_HOST when not given; default 127.0.0.1); also HOST:PORT, [IPv6]:PORT or "
      "http://HOST:PORT/"},
     [](Settings& s, std::string_view v) {
       // Host and port are overwritten together, so a later --host leaves no port behind from an
       // earlier HOST:PORT. The port of --port is a field of its own, which makes the order of the
       // two options unimportant here.
       tools::HostGiven given = tools::parseHost(v);
       s.kernel.host = std::move(given.host);
       s.kernel.hostPort = given.port;
     }},
    {{"port", 'P', "PORT", ValueKind::Text,
      "the kernel's port (ZEL_PORT when not given; default 3773): decimal, or hexadecimal after $, x or 0x"},
     [](Settings& s, std::string_view v) {
       s.kernel.port = tools::parsePort(v);
       // The empty result of parsePort() is turned into an error at once, so that a mistyped port
       // is not taken later for one that was not given.
       if (!s.kernel.port) throw CommandLineError("bad port '" + std::string(v) + "'");
     }},
    {{"user", 0, "NAME", ValueKind::Text,
      "the user name to give when the kernel asks for credentials; the password comes from ~/.netrc"},
     [](Settings& s, std::string_view v) {
       // A colon would be the start of NAME:PASSWORD. It is refused, not cut off, because words on
       // a command line can show up in the system's process list.
       if (v.empty() || v.find(':') != std::string_view::npos)
         throw CommandLineError("--user takes a NAME only; the password comes from ~/.netrc");
       s.kernel.user = std::string(v);
     }},
    {{"timeout", 0, "SECONDS", ValueKind::Text,
      "wait at most SECONDS for the kernel's connection and for the first byte of each answer (default 30)"},
     [](Settings& s, std::string_view v) { s.kernel.timeout = parseSeconds(v, "time-out"); }},
    {{"broker", 0, "URL", ValueKind::Text,
      "the MQTT broker: mqtt://HOST[:PORT] (default mqtt://127.0.0.1:1883) or mqtts://HOST[:PORT] for TLS (port "
      "8883 unless given)"},
     [](Settings& s, std::string_view v) {
       try {
         s.broker = parseBrokerUrl(v);
       } catch (const std::invalid_argument& e) {
         // parseBrokerUrl() reports a bad URL as std::invalid_argument; it is turned into the
         // error type the other setters throw, with its words kept.
         throw CommandLineError(std::string("bad broker: ") + e.what());
       }
     }},
    {{"mqtt-version", 0, "VERSION", ValueKind::Text, "the MQTT version to speak: 3.1.1 (the default) or 5"},
     [](Settings& s, std::string_view v) {
       if (v != "5" && v != "3.1.1" && v != "311")
         throw CommandLineError("bad MQTT version '" + std::string(v) + "' (3.1.1 or 5)");
       // Set both ways, so that a 3.1.1 on the command line takes back a 5 from the configuration
       // file.
       s.mqtt5 = v == "5";
     }},
    {{"broker-user", 0, "NAME", ValueKind::Text,
      "the user name for the broker (ZEL_MQTT_USER when not given); the password comes from "
      "--broker-password-file or ZEL_MQTT_PASSWORD, never from the command line"},
     [](Settings& s, std::string_view v) { s.brokerUser = std::string(v); }},
    {{"broker-password-file", 0, "FILE", ValueKind::File, "the broker's password: the first line of FILE"},
     [](Settings& s, std::string_view v) { s.brokerPasswordFile = std::string(v); }},
    {{"ca-file", 0, "FILE", ValueKind::File,
      "for mqtts://: the certificate authorities (PEM) the broker's certificate is checked against; default the "
      "system's"},
     [](Settings& s, std::string_view v) { s.caFile = std::string(v); }},
    {{"client-id", 0, "ID", ValueKind::Text, "the MQTT client ID (default zel-mqtt- and the kernel's identifier)"},
     [](Settings& s, std::string_view v) { s.clientId = std::string(v); }},
    {{"base", 0, "TOPIC", ValueKind::Text, "the topic everything is published under (default zel)"},
     [](Settings& s, std::string_view v) { s.base = topicPrefix(v, "--base"); }},
    {{"discovery-prefix", 0, "TOPIC", ValueKind::Text, "Home Assistant's discovery prefix (default homeassistant)"},
     [](Settings& s, std::string_view v) { s.discoveryPrefix = topicPrefix(v, "--discovery-prefix"); }},
    {{"no-discovery", 0, "", ValueKind::None, "publish no Home Assistant discovery"},
     [](Settings& s, std::string_view) { s.discovery = false; }},
    {{"kernel-id", 0, "ID", ValueKind::Text,
      "the kernel's identifier in unique IDs and discovery topics (letters, digits, _ and -; default zel_ with the "
      "host and port)"},
     [](Settings& s, std::string_view v) {
       // The ID becomes one level of the discovery topics, where a / would split it in two and +
       // or # would be wildcards. The result of defaultKernelId() keeps to the same characters.
       if (v.empty() || v.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
                            std::string_view::npos)
         throw CommandLineError("bad kernel ID '" + std::string(v) + "' (letters, digits, _ and -)");
       s.kernelId = std::string(v);
     }},
    {{"category", 0, "NAME-OR-ID", ValueKind::Text,
      "bridge only the variables and scripts in this category and the categories below it"},
     [](Settings& s, std::string_view v) { s.category = std::string(v); }},
    {{"variables", 0, "NAME-OR-ID,...", ValueKind::Text, "bridge only these variables (and no scripts)"},
     [](Settings& s, std::string_view v) { s.variables = listOf(v); }},
    {{"read-only", 0, "NAME-OR-ID,...", ValueKind::Text,
      "variables, or categories of variables, that take no writes: their set topics are refused and Home "
      "Assistant shows them as sensors"},
     [](Settings& s, std::string_view v) {
       // Adds to the list where --variables replaces it: the names from the configuration file and
       // from each --read-only on the command line all count together.
       for (std::string& w : listOf(v)) s.readOnly.push_back(std::move(w));
     }},
    {{"json", 0, "", ValueKind::None,
      "publish each value as JSON: {\"name\", \"id\", \"type\", \"value\", \"updated\", \"changed\"}"},
     [](Settings& s, std::string_view) { s.json = true; }},
    {{"poll", 0, "SECONDS", ValueKind::Text,
      "read every variable each SECONDS and compare, for kernels whose message sessions say nothing of variables"},
     [](Settings& s, std::string_view v) { s.poll = parseSeconds(v, "poll interval"); }},
    {{"rescan", 0, "SECONDS", ValueKind::Text,
      "read the kernel's list of variables and scripts again each SECONDS, for new and deleted ones (default 60)"},
     [](Settings& s, std::string_view v) { s.rescan = parseSeconds(v, "rescan interval"); }},
    {{"verbose", 'v', "", ValueKind::None, "log each publish and each write on stderr"},
     [](Settings& s, std::string_view) { s.verbose = true; }},
    {{"config", 0, "FILE", ValueKind::File,
      "read options from FILE, one a line as on the command line (see CONFIGURATION); the command line's win"},
     [](Settings& s, std::string_view v) { s.configFile = std::string(v); }},
    {{"help", 'h', "", ValueKind::None, "print this text", cli::ownForm()},
     [](Settings& s, std::string_view) { s.help = true; }},
    {{"version", 0, "", ValueKind::None, "print the version", cli::ownForm()},
     [](Settings& s, std::string_view) { s.version = true; }},
};

// Constants of one source file are initialized from top to bottom, so this has to stay below
// kOptions and above everything that is made from it.
const auto kOptionDocs = cli::docsOf(kOptions);
const std::vector<std::string> kSynopsisForms = cli::synopsisForms(kOptionDocs, "");
// Views into the strings of kSynopsisForms, which therefore has to come first and must not change
// afterwards.
const std::vector<std::string_view> kSynopsis(kSynopsisForms.begin(), kSynopsisForms.end());

// Text only, written with the default base; with --base home/zel the first topic would be
// home/zel/bridge/state. A change to the topics has to be repeated here by hand.
constexpr cli::DocItem kTopics[] = {
    {"zel/bridge/state",
     "online or offline, retained; offline is the connection's last will and is published while the kernel cannot "
     "be reached"},
    {"zel/variable/ID",
     "the variable's value, retained, at start and on every change: true/false, a number, a string as it is, a "
     "variant or array as JSON; with --json the object {\"name\", \"id\", \"type\", \"value\", \"updated\", "
     "\"changed\"}"},
    {"zel/variable/ID/set",
     "a value to write, converted by the variable's type as zelcall set converts it; the new state follows once "
     "the kernel has it"},
    {"zel/script/ID/run", "runs the script and waits for it; the payload nowait starts it only"},
    {"zel/script/ID/output", "the output of a run (not retained)"},
    {"zel/bridge/error",
     "{\"topic\", \"id\", \"name\", \"reason\"} for a write or run refused or failed; the variable's actual value is "
     "published again"},
};

constexpr cli::DocItem kDiscovery[] = {
    {"switch", "a boolean variable (binary_sensor when read-only)"},
    {"number", "an integer or float variable whose profile has a minimum below its maximum"},
    {"sensor", "any other integer or float variable, and every read-only number or string"},
    {"text", "a string variable"},
    {"button", "a script"},
};

// Made from the table beside the Exit enum, so a new exit code is documented by adding its row
// there.
constexpr auto kExitCodes = cli::exitCodeItems(kExitMeanings);

// These fallbacks are described here but are not part of the option table: its setters store only
// the value they are handed.
constexpr cli::DocItem kEnvironment[] = {
    {"ZEL_HOST, ZEL_PORT", "the kernel's host and port when no -H or -P is given, as for zelcall"},
    {"ZEL_MQTT_USER", "the broker's user name when no --broker-user is given"},
    {"ZEL_MQTT_PASSWORD", "the broker's password when no --broker-password-file is given"},
    {"HOME", "where ~/.netrc is looked for, for the kernel's credentials"},
};

constexpr cli::DocItem kExamples[] = {
    {"zel-mqtt", "the kernel on 127.0.0.1:3773 on the broker at 127.0.0.1:1883, with Home Assistant's discovery"},
    {"zel-mqtt -H 192.168.1.20 --broker mqtts://hub.lan --ca-file /etc/ssl/hub-ca.pem --broker-user zel "
     "--broker-password-file /etc/zelcommand/mqtt.password",
     "another kernel, over TLS, with a broker user"},
    {"zel-mqtt --config /etc/zelcommand/zel-mqtt.conf", "the options from a file, as the systemd unit runs it"},
    {"mosquitto_pub -t zel/variable/12345/set -m true", "switches the boolean variable 12345 on"},
};

// Some of this prose restates rules kept in code and has to change with them: CONFIGURATION
// describes configWords(), and the 1 to 30 seconds under STAYING UP are the defaults of
// reconnectFirst and reconnectMost in ClientSettings.
const cli::DocSection kSections[] = {
    {"TOPICS", "Topics (under --base, here zel):",
     "IDs stand in topics because names may hold /, + and # and may change; names stand in payloads and in the "
     "discovery. A value that does not convert, a variant or array variable, a read-only variable, a failed write "
     "and a write while the kernel cannot be reached are refused, never queued.",
     kTopics},
    {"HOME ASSISTANT", "Home Assistant:",
     "One retained config topic per entity under PREFIX/COMPONENT/KERNEL-ID/ID/config, with one device for the "
     "kernel, availability on zel/bridge/state, published at start, when PREFIX/status says online and after each "
     "reconnect to the broker; a variable that disappears has its config cleared. The components:",
     kDiscovery},
    {"CONFIGURATION", "Configuration file:",
     "--config FILE reads one option a line, as on the command line with or without its dashes, its value after "
     "a blank; # starts a comment line:\n\n"
     "  # /etc/zelcommand/zel-mqtt.conf\n"
     "  host 192.168.1.20\n"
     "  broker mqtt://127.0.0.1:1883\n"
     "  read-only Outside,Meters"},
    {"STAYING UP", "Staying up:",
     "A broker that goes away is connected to again with a growing delay (1 to 30 seconds); state and discovery "
     "are published again on every connect. A kernel that cannot be reached makes the state offline; it is tried "
     "again with a growing delay, then every variable is read again and what changed is published."},
    {"EXIT STATUS", "Exit codes:", "", kExitCodes},
    {"ENVIRONMENT", "Environment:", "", kEnvironment},
    {"EXAMPLES", "Examples:", "", kExamples},
    {"SEE ALSO", "", "zelcall(1), zel-kernel-sim(1), mosquitto_sub(1)"},
};

// Takes in kSynopsis, kOptionDocs and kSections, so it has to be defined after all three.
const cli::ToolDoc kDoc{
    "zel-mqtt",
    "a ZEL kernel's variables and scripts on an MQTT broker, found by Home Assistant by itself",
    kSynopsis,
    "Publishes the kernel's variables on an MQTT broker, takes writes and script runs back from it, and announces "
    "them through Home Assistant's MQTT discovery. Logs are lines on stderr. It runs until SIGTERM or SIGINT, "
    "which publish offline and disconnect cleanly.",
    kOptionDocs,
    "Options may stand anywhere; a value follows as the next word or after \"=\".",
    kSections,
};

std::string readConfigFile(const std::string& name) {
  // Binary mode leaves the line ends as they are in the file; configWords() strips the carriage
  // returns. An empty file is no error and gives no words.
  std::ifstream in(name, std::ios::binary);
  if (!in) throw CommandLineError("cannot read the configuration file '" + name + "'");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<std::string> configWords(std::string_view text, std::string_view fileName) {
  std::vector<std::string> words;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline needs its own case: npos + 1 wraps to 0, nothing would be
    // removed and the loop would not end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines and comments are skipped, so the number in an error is the one an
    // editor shows.
    ++number;
    // The carriage return counts as a blank, so files with CRLF line ends read the same.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    // A # starts a comment only as the first character of the trimmed line; further on it belongs
    // to the value, as in a topic or a name.
    if (line.empty() || line.front() == '#') continue;
    std::size_t split = 0;
    while (split < line.size() && !blank(line[split])) ++split;
    std::string option(line.substr(0, split));
    std::string_view value = line.substr(split);
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    // One letter is a short option and anything longer a long one: "v" becomes -v, "verbose"
    // becomes --verbose. An option written with its dashes is left alone.
    if (!option.starts_with('-')) option = (option.size() == 1 ? "-" : "--") + option;
    // parseCommandLine() reads one file and does not go back for another, so a second one named
    // here would be ignored without a word.
    if (option == "--config")
      throw CommandLineError(std::string(fileName) + ":" + std::to_string(number) +
                             ": a configuration file reads no other");
    words.push_back(std::move(option));
    // The value is one word whatever blanks it holds: "category Living Room" gives --category and
    // "Living Room", with no quotes needed. A line without a value, such as "json", gives the
    // option alone.
    if (!value.empty()) words.emplace_back(value);
  }
  return words;
}

// The first pass finds --config and reports errors in the command line before any file is opened.
// With a file, the second pass reads the file's words and then the command line's, so of "poll 5"
// in the file and --poll 1 the later 1 second stays.
Settings parseCommandLine(std::span<char* const> words) {
  Settings first;
  const std::vector<std::string> operands = cli::applyCommandLine(kOptions, first, words);
  if (!operands.empty()) throw CommandLineError("zel-mqtt takes no operands: '" + operands.front() + "'");
  if (first.configFile.empty()) return first;
  std::vector<std::string> all = configWords(readConfigFile(first.configFile), first.configFile);
  for (char* w : words) all.emplace_back(w);
  std::vector<char*> pointers;
  // The pointers are taken only once the list is complete, because adding a word can move the
  // strings and leave earlier pointers dangling. The list has to outlive the call below.
  for (std::string& w : all) pointers.push_back(w.data());
  // Starts from fresh Settings, not from first: the command line is applied again, and its
  // --read-only names would otherwise be in the list twice.
  Settings s;
  try {
    cli::applyCommandLine(kOptions, s, std::span<char* const>(pointers));
  } catch (const CommandLineError& e) {
    // In the joined words the origin of a bad one is no longer known, so the message names both
    // places.
    throw CommandLineError(std::string(e.what()) + " (in the command line or " + first.configFile + ")");
  }
  return s;
}

std::string defaultKernelId(std::string_view host, int port) {
  std::string id = "zel_";
  for (const char c : host) id += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  return id + "_" + std::to_string(port);
}

// The reference is to a constant that lives as long as the process, but it is initialized at run
// time, so it should not be used from another file's static initializers.
const cli::ToolDoc& toolDoc() { return kDoc; }

}  // namespace zel::mqtt
