// The credential prompt on the user's terminal.
#include "CredentialSources.h"
#include "Terminal.h"

#include <mutex>

namespace zel {

SourceAnswer fromTerminal(const CredentialRequest& request, Credentials& out) {
  // One dialogue at a time: connections on several threads share the one terminal, and two
  // questions at once would mix their lines and their echo settings.
  static std::mutex terminal;
  const std::lock_guard lock(terminal);
  Terminal tty;
  if (!tty.isOpen()) return SourceAnswer::Unavailable;
  std::string what = request.proxy ? "Proxy server " : "Server ";
  what += request.target;
  if (!request.realm.empty()) what += " (" + std::string(request.realm) + ")";
  Credentials c;
  bool ok = false;
  if (request.user.empty()) {
    ok = tty.say(what + " asks for credentials.\nUser name: ") && tty.readLine(c.user) && !c.user.empty();
  } else {
    c.user = request.user;
    ok = tty.say(what + " asks for the password of " + c.user + ".\n");
  }
  if (ok) {
    const bool silenced = tty.echoOff();
    ok = tty.say("Password: ");
    if (ok) tty.readLine(c.password);
    if (silenced) tty.restoreEcho();
    tty.say("\n");
  }
  if (!ok) return SourceAnswer::Declined;
  out = c;
  return SourceAnswer::Given;
}

std::optional<Credentials> askOnTerminal(std::string_view target, std::string_view realm, bool proxy) {
  Credentials c;
  if (fromTerminal({target, realm, proxy, {}}, c) != SourceAnswer::Given) return std::nullopt;
  return c;
}

}  // namespace zel
