// Where credentials come from when a server or a proxy server asks for them: a list of
// sources asked in turn. Each one gives credentials, declines for the user (the call ends
// with the silent cancellation) or cannot help (the next one is asked). When none can help,
// the call ends with the cancellation too.
#pragma once

#include "Credentials.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

struct CredentialRequest {
  std::string_view target;  // "host:port" of the server or proxy server that asks
  std::string_view realm;
  bool proxy = false;
  std::string_view user;  // a user name given beforehand; empty: it is asked for too
};

enum class SourceAnswer { Given, Declined, Unavailable };
using CredentialSource = std::function<SourceAnswer(const CredentialRequest& request, Credentials& out)>;

// The controlling terminal, the password without echo: unavailable without one; an empty
// user name or the end of input declines.
SourceAnswer fromTerminal(const CredentialRequest& request, Credentials& out);

// ~/.netrc (netrcPath(): $HOME/.netrc; on Windows _netrc or .netrc in %HOME% or
// %USERPROFILE%) by the target's host. A file that others than its owner can read (group or
// others by its mode; on Windows Everyone, Authenticated Users or Users by its access list) is
// not used: warn receives a sentence saying so (default: on stderr, after the program's name).
using Warning = std::function<void(const std::string& sentence)>;
void warnOnStderr(const std::string& sentence);
CredentialSource fromNetrc(Warning warn = warnOnStderr);

// The sources asked in order; user, when not empty, is the user name every source is asked
// for (for the server only: a proxy server's user is asked as usual).
CredentialPrompt promptFrom(std::vector<CredentialSource> sources, std::string user = {});

// ~/.netrc (the user's explicit configuration), then the terminal.
CredentialPrompt standardPrompt(std::string user = {});

// The host part of a "host:port" target.
std::string_view hostOf(std::string_view target);

}  // namespace zel
