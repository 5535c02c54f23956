/*
 * challenged() obtains and keeps an authorization value after a refusal; authorizationFor() hands
 * it out for later requests. Two locks are taken in a fixed order: asking_ first, for the whole
 * dialogue, then mutex_, for short accesses to the map. mutex_ is free while the prompt runs, so
 * other calls can still read kept values.
 */
#include "CredentialStore.h"

#include "client/base/Base64.h"

namespace zel {

CredentialStore& CredentialStore::process() {
  static CredentialStore store;
  return store;
}

std::string CredentialStore::authorizationFor(std::string_view target, bool proxy) const {
  if (!anyKept()) return {};
  const std::lock_guard lock(mutex_);
  const auto server = servers_.find(ServerKey{proxy, std::string(target)});
  if (server == servers_.end()) return {};
  // No challenge has named a realm yet, so the one that last received credentials is used.
  const auto realm = server->second.realms.find(server->second.lastRealm);
  return realm == server->second.realms.end() ? std::string{} : realm->second.authorization;
}

CredentialStore::Answer CredentialStore::challenged(std::string_view target, std::string_view realmName, bool proxy,
                                                    std::string_view sent, const CredentialPrompt& ask) {
  Answer answer;
  // Without a way to ask, this connection declines for itself alone.
  if (!ask) return answer;
  // Held while asking: a second connection that is refused meanwhile waits, then finds what
  // the first one was given.
  const std::lock_guard dialogue(asking_);
  {
    const std::lock_guard lock(mutex_);
    Server& server = servers_[ServerKey{proxy, std::string(target)}];
    Realm& realm = server.realms.try_emplace(std::string(realmName)).first->second;
    if (realm.declined) return answer;
    // A kept value that differs from the one just refused came from another round, so it is tried
    // before anyone is asked.
    if (!realm.authorization.empty() && realm.authorization != sent) {
      answer.outcome = Outcome::Send;
      answer.authorization = realm.authorization;
      return answer;
    }
    wipe(realm.authorization);  // they were refused (or there were none)
    // The count is shared by all realms of the server: after three prompts, a fourth refusal that
    // needs one gives Exhausted.
    if (server.asked >= kMaxAsked) {
      answer.outcome = Outcome::Exhausted;
      return answer;
    }
    ++server.asked;
  }

  std::optional<Credentials> given = ask(target, realmName, proxy);

  const std::lock_guard lock(mutex_);
  // Looked up afresh, because forget() may have emptied the map while mutex_ was released, leaving
  // the earlier references dangling.
  Server& server = servers_[ServerKey{proxy, std::string(target)}];
  Realm& realm = server.realms[std::string(realmName)];
  if (!given) {
    realm.declined = true;
    return answer;
  }
  std::string pair = given->user + ":" + given->password;
  std::string encoded = base64Encode(pair);
  wipe(pair);
  // Six is the length of "Basic ". Reserving the full size keeps the append from reallocating and
  // leaving a copy of the secret in freed memory; "a:b" encodes to 4 characters, so 10 are
  // reserved.
  realm.authorization.reserve(6 + encoded.size());
  realm.authorization = "Basic ";
  realm.authorization += encoded;
  wipe(encoded);
  server.lastRealm = std::string(realmName);
  anyKept_.store(true, std::memory_order_release);
  answer.outcome = Outcome::Send;
  answer.authorization = realm.authorization;
  return answer;
}

void CredentialStore::forget() {
  const std::lock_guard lock(mutex_);
  servers_.clear();
  anyKept_.store(false, std::memory_order_release);
}

void forgetCredentials() { CredentialStore::process().forget(); }

}  // namespace zel
