// Asking for credentials in a dialog, for a run without a terminal. Like the report calls,
// it loads the window plugin (and with it Qt) only when it is asked and a display is named.
#pragma once

#include <string>

namespace zel::ui {

enum class DialogAnswer {
  Given,     // user and password hold what was typed
  Declined,  // the user cancelled
  NoGui,     // no display, no plugin, or Qt could not start: nothing was shown
};

// Texts in the locale's codeset; the answer in UTF-8.
DialogAnswer askCredentialsInDialog(const std::string& target, const std::string& realm, bool proxy, std::string& user,
                                    std::string& password);

}  // namespace zel::ui
