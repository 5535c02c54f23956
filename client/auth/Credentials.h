// Credentials for a server or a proxy server that asks for them, and the one place where a
// connection obtains them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

// Overwrites memory that held a secret, so that it stays in no freed memory (nor in a core
// file); the compiler may not leave the writing out. The system's own call does it
// (CredentialsPosix.cpp, CredentialsWindows.cpp).
void wipeMemory(void* data, std::size_t size) noexcept;

// Overwrites a text that held a secret, then empties it.
void wipe(std::string& secret) noexcept;

// Wipes a text when the scope that holds it ends, however it ends.
struct WipeOnExit {
  std::string& secret;
  explicit WipeOnExit(std::string& s) noexcept : secret(s) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { wipe(secret); }
};

// The one place where credentials are obtained when a server or a proxy server asks for them;
// none when the user declines (or cannot be asked). Credentials never appear in a message.
struct Credentials {
  std::string user;
  std::string password;
  ~Credentials() { wipe(password); }
};
using CredentialPrompt =
    std::function<std::optional<Credentials>(std::string_view target, std::string_view realm, bool proxy)>;

// Credentials given during a run are kept for the process, per server and realm: every
// connection sends them, and nobody is asked again unless the server refuses them (three
// rounds per server at most). A decline is kept as well. This forgets all of it, so that the
// next server that asks is asked anew.
void forgetCredentials();

// Asks on the controlling terminal, the password without echo; no terminal: declined.
std::optional<Credentials> askOnTerminal(std::string_view target, std::string_view realm, bool proxy);

// What every new connection asks: ~/.netrc, then the terminal (CredentialSources.h), unless
// the program chose another. A connection takes the prompt chosen when it is made.
void setDefaultCredentialPrompt(CredentialPrompt prompt);
[[nodiscard]] CredentialPrompt defaultCredentialPrompt();

}  // namespace zel
