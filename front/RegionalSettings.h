// What a run takes from the user's regional settings (RegionalSettingsPosix.cpp,
// RegionalSettingsWindows.cpp).
#pragma once

namespace zel::front {

// Tells the C library what it needs of the settings, at the start of the process: the codeset
// of words and messages, the decimal separator and the language of the system's error texts.
// Numbers on the wire never follow them (the codec does not use locale-aware formatting).
void adoptRegionalSettings();

// The decimal separator of the settings, for the text-to-float rule; "." when the settings
// give none of one byte.
[[nodiscard]] char decimalSeparator();

}  // namespace zel::front
