/*
 * Keeps the options of the command line in one table, each row pairing an option's documentation
 * with the code that carries it out. A call of readOptions walks the words for one pass: settings
 * take effect in pass 1, actions in pass 2. The option lines of the help text and the man page,
 * and the data for completion scripts, come from the same rows and the same syntax. Handlers share
 * run.position with the walk: one that takes words advances it onto them. Row order matters, since
 * isOption finds a row by its enum value.
 */
#include "Options.h"

#include "Actions.h"
#include "access/TextToNumber.h"
#include "cli/CommandLine.h"
#include "cli/ToolDoc.h"
#include "client/base/Errors.h"
#include "client/sys/ConsoleText.h"

#include "ui/DisplayProbe.h"

#include "zel/Version.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace zel::front {
namespace {

// The integer rule's error names the word in the locale's codeset; errors travel in UTF-8.
std::int32_t portValue(const RunState& run) {
  try {
    // The caller has already moved the position onto the value. When -PORT is the last word,
    // word() gives empty text, and that is what the integer rule gets.
    return access::textToInteger(run.word(run.position));
  } catch (const ConversionError& e) {
    throw ConversionError(run.codeset.toUtf8(e.what()));
  }
}

constexpr cli::Syntax kSyntax{.anyCase = true, .singleDashLong = true, .wordsStay = true};

// An option that takes words moves the position onto them; the next option looks at the word
// under it.
constexpr cli::Option<RunState> kOptions[] = {
    {{"DEBUG",
      'D',
      "",
      cli::ValueKind::None,
      "Show the debug window at the end of the run: host, port, connection state, kernel version and every "
      "action with its outcome.",
      {},
      1},
     [](RunState& run, std::string_view) { run.DebugMode = true; }},
    {{"QUIET",
      'Q',
      "",
      cli::ValueKind::None,
      "Show no message box at the end of the run (errors nothing caught are still reported).",
      {},
      1},
     [](RunState& run, std::string_view) { run.QuietMode = true; }},
    {{"HOST", 'H', "HOST", cli::ValueKind::Host, "Connect to the kernel on HOST (default 127.0.0.1).", {}, 1},
     [](RunState& run, std::string_view) {
       // Host lies outside RunState, so the setting does not travel with run. With -HOST as the
       // last word it becomes empty text, not the default.
       ++run.position;
       Host = run.word(run.position);
     }},
    {{"PORT",
      'P',
      "PORT",
      cli::ValueKind::Text,
      "Connect to the kernel on PORT (default 3773); decimal, or hexadecimal after $, x or 0x.",
      {},
      1},
     [](RunState& run, std::string_view) {
       ++run.position;
       Port = portValue(run);
     }},
    {{"RUN",
      'R',
      "SCRIPT",
      cli::ValueKind::Text,
      "Run the script SCRIPT (five-digit ID or name), wait for it and keep its output as the message.",
      {},
      2},
     [](RunState& run, std::string_view) {
       // Being in pass 2, this runs after the settings are read, so in "-R Hello -H HOST" the
       // script still runs on HOST.
       ++run.position;
       RunScriptAction(run);
     }},
    {{"SET",
      'S',
      "VARIABLE VALUE",
      cli::ValueKind::Text,
      "Write VALUE into the variable VARIABLE (five-digit ID or name), converted to the variable's type. "
      "VALUE is taken only when the variable exists.",
      {},
      2},
     [](RunState& run, std::string_view) {
       // Moves onto the variable only; the action itself moves onto the value once it knows that
       // the variable exists. For "-S Kitchen 1" the position goes from 1 to 2 here and to 3 in
       // the action. If Kitchen is unknown it stays at 2, and the word "1" is examined next as a
       // word of its own.
       ++run.position;
       SetVariableAction(run);
     }},
};

// Lives as long as the program, so the span that optionDocs() hands out stays valid.
constexpr auto kOptionDocs = cli::docsOf(kOptions);

constexpr std::string_view kSynopsis[] = {"[OPTION]..."};

// These two have no row in kOptions, so neither readOptions nor optionDocs() knows them.
// usageText() describes them in its own words, which must change along with these.
constexpr cli::DocItem kAlone[] = {
    {"--help", "Show the usage and exit, when it is the only word."},
    {"--version", "Show the version and exit, when it is the only word."},
};

constexpr cli::DocItem kExitStatus[] = {
    {"0", "The run ended normally, whatever the outcome of its actions."},
    {"1", "An error that nothing caught ended the run."},
};

constexpr cli::DocItem kEnvironment[] = {
    {"http_proxy, no_proxy",
     "The proxy server to use, and the hosts reached without it. Loopback addresses are always reached directly."},
    {"HOME", "Where .netrc is looked for."},
};

// The quotes around $2A matter: a POSIX shell would otherwise expand $2 and pass on what is left.
// As hexadecimal, 2A is 2 * 16 + 10 = 42.
constexpr cli::DocItem kExamples[] = {
    {"ZELCommand -S Kitchen 1",
     "Sets the variable Kitchen to 1, converted to its type, on the kernel at 127.0.0.1:3773; shows nothing unless "
     "the kernel does not respond."},
    {"ZELCommand -H 192.168.1.20 -R Lights",
     "Runs the script Lights on another host and shows its output in a message box."},
    {"ZELCommand -Q -S 12346 '$2A' -R 23456",
     "Sets the variable 12346 to 42 and runs the script 23456, showing nothing."},
    {"ZELCommand -D -R Hello -S Counter 5", "Ends in the debug window with both actions and their outcomes."},
};

constexpr cli::DocSection kSections[] = {
    {"DISPLAY", "",
     "Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the message box is written to standard error, "
     "the report of an uncaught error as KIND: TEXT, and the debug window to standard output as a text report."},
    {"CREDENTIALS", "",
     "When the kernel or a proxy server asks for HTTP credentials, they come from ~/.netrc (\"machine HOST login "
     "NAME password SECRET\", or a \"default\" entry), which is not used, with a message on standard error, when "
     "group or others can read it; without an entry there they are asked for on the terminal, and without one, "
     "with a display, in a dialog. They are asked once per run and server, and again only when the server "
     "refuses them (three rounds at most). With none of them, or when the user cancels, the call is cancelled, "
     "and so are later ones to that server: the version probe then reports that the kernel does not respond."},
    {"EXIT STATUS", "", "", kExitStatus},
    {"ENVIRONMENT", "", "", kEnvironment},
    {"EXAMPLES", "", "", kExamples},
    {"SEE ALSO", "", "zelcall(1), zel-kernel-sim(1)"},
};

// The man page; --help writes its own shorter text around the same option lines.
const cli::ToolDoc& manPage() {
  // Built on the first call, which only printManPage makes, and kept, so that the returned
  // reference outlives the call.
  static const cli::ToolDoc doc{
      .name = "ZELCommand",
      .summary = "run scripts and set variables on a running ZEL kernel",
      .synopsis = kSynopsis,
      .description =
          "ZELCommand connects to a ZEL home-automation kernel, asks for its version, and then works "
          "through the command line from left to right: each -RUN runs a script and keeps its output, "
          "each -SET writes a value into a variable after converting it to the variable's type. Scripts "
          "and variables are named by their five-digit ID or by their name.",
      .options = kOptionDocs,
      .optionsText = "Options match in any letter case.",
      .sections = kSections,
      .syntax = kSyntax,
      .optionsAfter = kAlone,
  };
  return doc;
}

// Lets the table reader fetch words without knowing RunState. The view points into run.words, so
// the words must not change while it is in use; past the last word it is empty, not an error.
std::string_view wordAt(const RunState& run, std::int32_t i) { return run.word(i); }

}  // namespace

const cli::Syntax& optionSyntax() { return kSyntax; }

std::span<const cli::OptionDoc> optionDocs() { return kOptionDocs; }

bool isOption(std::string_view word, Option option) {
  // The enum value is the row number: Option::Port is 3, the fourth row. A new option must take
  // the same place in the enum and in kOptions, or words are compared with the wrong row.
  return cli::isSpelled(word, kOptionDocs[static_cast<std::size_t>(option)], kSyntax);
}

void readOptions(RunState& run, int pass) {
  cli::readPass(kOptions, kSyntax, pass, run, run.position, run.wordCount(), &wordAt);
}

std::string_view version() { return kVersion; }

std::string usageText() {
  std::string text =
      "Usage: ZELCommand [OPTION]...\n"
      "Acts on a running ZEL kernel: runs its scripts and sets its variables.\n\n"
      "Options (in any letter case; repeated -RUN and -SET run in command-line order):\n";
  std::ostringstream items;
  cli::writeHelpOptions(items, kOptionDocs, kSyntax, 0);
  text += items.str();
  text +=
      "\nAt the end the tool shows the last message (the last script's output, \"Script not found.\"\n"
      "or \"The ZEL server does not respond.\") in a message box, unless -QUIET or -DEBUG is given.\n\n";
  // Supplies the start of the sentence that the next literal continues, hence that literal's
  // leading space and small letter.
  text += ui::withoutDisplay();
  text +=
      " the message box is written to\n"
      "standard error and the debug window to standard output as a text report.\n\n"
      "Exit status:\n"
      "  0  the run ended normally, whatever the outcome of its actions\n"
      "  1  an error nothing caught ended the run (for example an invalid -PORT value, or the\n"
      "     kernel failing during -RUN or -SET); it is reported as \"<kind>: <text>\"\n\n"
      "  --help     show this text and exit (only as the one word of the command line)\n"
      "  --version  show the version and exit (likewise)\n";
  return text;
}

// Through the one message writer: on Windows it reaches the console ZELCommand, a program
// without a console of its own, was started from.
void printUsage(std::FILE* out) { writeText(out, usageText(), TextEncoding::Locale); }

// Unlike the usage text, the page goes out without conversion to the locale's codeset.
void printManPage(std::FILE* out) {
  std::ostringstream page;
  cli::writeManPage(page, manPage(), version());
  std::fputs(page.str().c_str(), out);
}

}  // namespace zel::front
