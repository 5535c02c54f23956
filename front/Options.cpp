#include "Options.h"

#include "client/AsciiCase.h"
#include "client/ConsoleText.h"

#include "ui/DisplayProbe.h"

#include "zel/Version.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace zel::front {
namespace {

constexpr std::array kOptions{
    OptionInfo{Option::Debug, "-DEBUG", "-D", 1, "",
               "Show the debug window at the end of the run: host, port, connection state, kernel version and every "
               "action with its outcome."},
    OptionInfo{Option::Quiet, "-QUIET", "-Q", 1, "",
               "Show no message box at the end of the run (errors nothing caught are still reported)."},
    OptionInfo{Option::Host, "-HOST", "-H", 1, "HOST", "Connect to the kernel on HOST (default 127.0.0.1)."},
    OptionInfo{Option::Port, "-PORT", "-P", 1, "PORT",
               "Connect to the kernel on PORT (default 3773); decimal, or hexadecimal after $, x or 0x."},
    OptionInfo{Option::Run, "-RUN", "-R", 2, "SCRIPT",
               "Run the script SCRIPT (five-digit ID or name), wait for it and keep its output as the message."},
    OptionInfo{Option::Set, "-SET", "-S", 2, "VARIABLE VALUE",
               "Write VALUE into the variable VARIABLE (five-digit ID or name), converted to the variable's type. "
               "VALUE is taken only when the variable exists."},
};

}  // namespace

std::span<const OptionInfo> options() { return kOptions; }

bool isOption(std::string_view word, Option option) noexcept {
  for (const OptionInfo& o : kOptions)
    if (o.option == option) return equalsIgnoreCase(word, o.longForm) || equalsIgnoreCase(word, o.shortForm);
  return false;
}

std::string_view version() { return kVersion; }

std::string usageText() {
  std::string text =
      "Usage: ZELCommand [OPTION]...\n"
      "Acts on a running ZEL kernel: runs its scripts and sets its variables.\n\n"
      "Options (in any letter case; repeated -RUN and -SET run in command-line order):\n";
  for (const OptionInfo& o : kOptions) {
    std::string forms = std::string(o.longForm) + ", " + std::string(o.shortForm);
    if (!o.argument.empty()) forms += " " + std::string(o.argument);
    forms.resize(std::max<std::size_t>(forms.size(), 24), ' ');
    text += "  " + forms + " " + std::string(o.help) + "\n";
  }
  text +=
      "\nAt the end the tool shows the last message (the last script's output, \"Script not found.\"\n"
      "or \"The ZEL server does not respond.\") in a message box, unless -QUIET or -DEBUG is given.\n\n";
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

void printManPage(std::FILE* out) {
  std::fprintf(out,
               ".TH ZELCOMMAND 1 \"\" \"ZELCommand %.*s\" \"User Commands\"\n"
               ".SH NAME\nZELCommand \\- run scripts and set variables on a running ZEL kernel\n"
               ".SH SYNOPSIS\n.B ZELCommand\n[\\fIOPTION\\fR]...\n"
               ".SH DESCRIPTION\nZELCommand connects to a ZEL home-automation kernel, asks for its version, and "
               "then works through the command line from left to right: each \\fB\\-RUN\\fR runs a script and keeps "
               "its output, each \\fB\\-SET\\fR writes a value into a variable after converting it to the "
               "variable's type. Scripts and variables are named by their five-digit ID or by their name.\n"
               ".SH OPTIONS\nOptions match in any letter case.\n",
               static_cast<int>(version().size()), version().data());
  for (const OptionInfo& o : kOptions) {
    std::fprintf(out, ".TP\n.BR \\%.*s \", \" \\%.*s", static_cast<int>(o.longForm.size()), o.longForm.data(),
                 static_cast<int>(o.shortForm.size()), o.shortForm.data());
    if (!o.argument.empty())
      std::fprintf(out, " \" \\fI%.*s\\fR\"", static_cast<int>(o.argument.size()), o.argument.data());
    std::fprintf(out, "\n%.*s\n", static_cast<int>(o.help.size()), o.help.data());
  }
  std::fprintf(out,
               ".TP\n.B \\-\\-help\nShow the usage and exit, when it is the only word.\n"
               ".TP\n.B \\-\\-version\nShow the version and exit, when it is the only word.\n"
               ".SH DISPLAY\nWithout a display (neither DISPLAY nor WAYLAND_DISPLAY set) the message box is "
               "written to standard error, the report of an uncaught error as \\fIkind\\fR: \\fItext\\fR, and "
               "the debug window to standard output as a text report.\n"
               ".SH CREDENTIALS\nWhen the kernel or a proxy server asks for HTTP credentials, they come from "
               "\\fI~/.netrc\\fR (\\fBmachine\\fR \\fIhost\\fR \\fBlogin\\fR \\fIname\\fR "
               "\\fBpassword\\fR \\fIsecret\\fR, or a \\fBdefault\\fR entry), which is not used, with a message "
               "on standard error, when group or others can read it; without an entry there they are asked for on "
               "the terminal, and without one, with a display, in a dialog. They are asked once per run and "
               "server, and again only when the server refuses them (three rounds at most). With none of them, or "
               "when the user cancels, the call is cancelled, and so are later ones to that server: the version "
               "probe then reports that the kernel does not respond.\n"
               ".SH EXIT STATUS\n.TP\n.B 0\nThe run ended normally, whatever the outcome of its actions.\n"
               ".TP\n.B 1\nAn error that nothing caught ended the run.\n"
               ".SH ENVIRONMENT\n.TP\n.B http_proxy, no_proxy\nThe proxy server to use, and the hosts reached "
               "without it. Loopback addresses are always reached directly.\n"
               ".TP\n.B HOME\nWhere \\fI.netrc\\fR is looked for.\n"
               ".SH EXAMPLES\n"
               ".TP\n.B ZELCommand \\-S Kitchen 1\nSets the variable Kitchen to 1, converted to its type, on the "
               "kernel at 127.0.0.1:3773; shows nothing unless the kernel does not respond.\n"
               ".TP\n.B ZELCommand \\-H 192.168.1.20 \\-R Lights\nRuns the script Lights on another host and "
               "shows its output in a message box.\n"
               ".TP\n.B ZELCommand \\-Q \\-S 12346 '$2A' \\-R 23456\nSets the variable 12346 to 42 and runs the script "
               "23456, showing nothing.\n"
               ".TP\n.B ZELCommand \\-D \\-R Hello \\-S Counter 5\nEnds in the debug window with both actions and "
               "their outcomes.\n"
               ".SH SEE ALSO\nzelcall(1), zel\\-kernel\\-sim(1)\n");
}

}  // namespace zel::front
