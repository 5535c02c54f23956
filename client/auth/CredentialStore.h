// The credentials a run was given, kept for the process per server (or proxy server) and
// realm, so that every connection of every proxy sends them and nobody is asked twice. A
// refusal asks again, at most kMaxAsked times per server in the whole run; a decline is kept
// too, so that later calls end cancelled without asking.
#pragma once

#include "Credentials.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

namespace zel {

class CredentialStore {
 public:
  static constexpr int kMaxAsked = 3;

  // The one store of the process.
  static CredentialStore& process();

  // Whether any credentials are kept: a call to a server that never asked costs no more.
  [[nodiscard]] bool anyKept() const noexcept { return anyKept_.load(std::memory_order_acquire); }

  // The Authorization (or Proxy-Authorization) value kept for target ("host:port"), to send
  // unasked; empty when none is kept.
  [[nodiscard]] std::string authorizationFor(std::string_view target, bool proxy) const;

  enum class Outcome {
    Send,       // authorization holds the value to send the request again with
    Declined,   // the user declined, now or earlier in the run: the call ends cancelled
    Exhausted,  // asked kMaxAsked times for this server: the refusal is the call's answer
  };
  struct Answer {
    Outcome outcome = Outcome::Declined;
    std::string authorization;
    ~Answer() { wipe(authorization); }
  };

  // target answered 401 (407 for a proxy) to a request that carried sent (empty: none).
  // Credentials kept meanwhile (by another connection) are taken unasked; otherwise ask is
  // asked, one dialogue at a time in the process.
  Answer challenged(std::string_view target, std::string_view realm, bool proxy, std::string_view sent,
                    const CredentialPrompt& ask);

  // Forgets everything kept: the next challenge asks again.
  void forget();

 private:
  struct Realm {
    std::string authorization;  // "Basic ..."; empty when none is kept
    bool declined = false;
    ~Realm() { wipe(authorization); }
  };
  struct Server {
    int asked = 0;
    std::string lastRealm;  // whose credentials go out unasked
    std::map<std::string, Realm, std::less<>> realms;
  };
  using ServerKey = std::tuple<bool, std::string>;  // (proxy, "host:port")

  mutable std::mutex mutex_;  // guards servers_
  std::map<ServerKey, Server> servers_;
  std::atomic<bool> anyKept_{false};  // lets calls to servers that never asked skip the lock
  std::mutex asking_;                 // one dialogue at a time
};

}  // namespace zel
