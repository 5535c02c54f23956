// What the credentials dialog says and takes, whichever system draws it.
#pragma once

#include <string>
#include <string_view>

namespace zel::ui {

inline constexpr const char* kCredentialDialogCaption = "ZELCommand";
inline constexpr const char* kUserNameLabel = "&User name:";
inline constexpr const char* kPasswordLabel = "&Password:";
// Longest user name or password taken, in characters: what the caller's buffers hold in UTF-8.
inline constexpr int kCredentialMaxChars = 255;

// "The server host:port (realm) asks for credentials.", or "The proxy server …"; without the
// parenthesis when the realm is empty. In the encoding of target and realm.
inline std::string credentialQuestion(std::string_view target, std::string_view realm, bool proxy) {
  std::string question = proxy ? "The proxy server " : "The server ";
  question += target;
  if (!realm.empty()) {
    question += " (";
    question += realm;
    question += ')';
  }
  question += " asks for credentials.";
  return question;
}

}  // namespace zel::ui
