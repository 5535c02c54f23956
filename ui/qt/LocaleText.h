// Texts of the front end (locale codeset) as QStrings. Qt switches a non-UTF-8 process to
// UTF-8 when its application object starts, so the codeset is remembered before that.
#pragma once

#include <QString>

#include <string_view>

namespace zel::ui {

// Takes note of the current LC_CTYPE codeset; only the first call (or first conversion) counts.
void rememberLocaleCodeset();

// Bytes that the codeset does not know become U+FFFD. Plain ASCII locales are read as UTF-8,
// as Qt itself does.
QString localeText(std::string_view text);

}  // namespace zel::ui
