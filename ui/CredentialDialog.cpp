/*
 * Passes the question through the window plugin's C-style call, which fills fixed buffers, and
 * turns its integer answer into a DialogAnswer.
 */
#include "CredentialDialog.h"

#include "PluginLoader.h"
#include "Report.h"
#include "client/auth/Credentials.h"

#include <array>

namespace zel::ui {

DialogAnswer askCredentialsInDialog(const std::string& target, const std::string& realm, bool proxy, std::string& user,
                                    std::string& password) {
  const UiPlugin* gui = displayAvailable() ? uiPlugin() : nullptr;
  if (gui == nullptr) return DialogAnswer::NoGui;
  std::array<char, plugin::kCredentialBufferSize> userBuffer{};
  std::array<char, plugin::kCredentialBufferSize> passwordBuffer{};
  const int answer =
      gui->askCredentials(target.c_str(), realm.c_str(), proxy ? 1 : 0, userBuffer.data(), passwordBuffer.data());
  if (answer == plugin::kShown) {
    // A plugin that fills a buffer to its last byte leaves no terminator, and the string
    // assignments below would read past the end.
    userBuffer.back() = passwordBuffer.back() = '\0';
    user = userBuffer.data();
    password = passwordBuffer.data();
  }
  // Must follow the copy into password and precede both returns, so the buffer is cleared whatever
  // the answer.
  wipeMemory(passwordBuffer.data(), passwordBuffer.size());
  if (answer == plugin::kShown) return DialogAnswer::Given;
  // Any code other than shown or declined counts as NoGui; user and password stay untouched.
  return answer == plugin::kDeclined ? DialogAnswer::Declined : DialogAnswer::NoGui;
}

}  // namespace zel::ui
