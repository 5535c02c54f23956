/*
 * Combines credential sources into the single prompt a connection calls, and holds the
 * process-wide default prompt. promptFrom asks its sources in order and stops at the first that
 * gives or declines. In the standard order the terminal is asked only when the netrc lookup gives
 * nothing.
 */
#include "CredentialSources.h"

#include "Netrc.h"
#include "client/base/HostPort.h"
#include "client/sys/ConsoleText.h"
#include "client/sys/ProgramName.h"

#include <mutex>

namespace zel {

void warnOnStderr(const std::string& sentence) {
  writeText(stderr, programName() + ": " + sentence + '\n', TextEncoding::Utf8);
}

std::string_view hostOf(std::string_view target) { return splitHostPort(target).host; }

CredentialSource fromNetrc(Warning warn) {
  return [warn = std::move(warn)](const CredentialRequest& request, Credentials& out) {
    const std::filesystem::path file = netrcPath();
    if (file.empty()) return SourceAnswer::Unavailable;
    // The file is looked up again on each request, so an edit made during the run takes effect at
    // the next one.
    NetrcLookup found = lookUpNetrc(file, hostOf(request.target), request.user);
    switch (found.status) {
      case NetrcLookup::Status::Found:
        out = std::move(found.credentials);
        return SourceAnswer::Given;
      case NetrcLookup::Status::Refused:
        if (warn)
          warn(file.string() + " can be read by others than its owner, so it is not used (" +
               netrc_system::remedy(file) + ")");
        // Unavailable rather than Declined, so that a file that may not be used still lets the
        // next source be asked.
        return SourceAnswer::Unavailable;
      case NetrcLookup::Status::Unreadable:
        if (warn) warn(file.string() + " cannot be read, so it is not used");
        return SourceAnswer::Unavailable;
      case NetrcLookup::Status::NoEntry:
      case NetrcLookup::Status::Absent:
        break;
    }
    return SourceAnswer::Unavailable;
  };
}

CredentialPrompt promptFrom(std::vector<CredentialSource> sources, std::string user) {
  return [sources = std::move(sources), user = std::move(user)](std::string_view target, std::string_view realm,
                                                                bool proxy) -> std::optional<Credentials> {
    // The request only views the captured user name and the caller's texts, so a source must copy
    // what it keeps. With user "ann", a server's request carries "ann" and a proxy's carries an
    // empty name.
    const CredentialRequest request{target, realm, proxy, proxy ? std::string_view{} : std::string_view(user)};
    for (const CredentialSource& source : sources) {
      Credentials given;
      switch (source(request, given)) {
        case SourceAnswer::Given:
          return given;
        case SourceAnswer::Declined:
          // A decline ends the whole prompt; later sources are not asked.
          return std::nullopt;
        case SourceAnswer::Unavailable:
          break;
      }
    }
    return std::nullopt;
  };
}

CredentialPrompt standardPrompt(std::string user) { return promptFrom({fromNetrc(), &fromTerminal}, std::move(user)); }

namespace {

// One for the process; facades made on several threads read it while one may set it.
struct ProcessDefault {
  std::mutex mutex;
  CredentialPrompt prompt = standardPrompt();
};

ProcessDefault& processDefault() {
  // Built on first use, which the language makes safe across threads and independent of the order
  // in which other statics are initialised.
  static ProcessDefault chosen;
  return chosen;
}

}  // namespace

void setDefaultCredentialPrompt(CredentialPrompt prompt) {
  ProcessDefault& d = processDefault();
  const std::lock_guard lock(d.mutex);
  d.prompt = std::move(prompt);
}

CredentialPrompt defaultCredentialPrompt() {
  ProcessDefault& d = processDefault();
  const std::lock_guard lock(d.mutex);
  // The copy is made under the lock, so a prompt already handed out is unaffected by a later
  // setDefaultCredentialPrompt.
  return d.prompt;
}

}  // namespace zel
