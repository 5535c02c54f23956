// Text as XML carries it: escaping for the writer, and the check that a text can travel at all.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// Appends text escaped for element content. Throws ConversionError for what XML 1.0 cannot
// carry (invalid UTF-8, control characters other than tab, line feed and carriage return,
// U+FFFE and U+FFFF), so that no invalid document ever goes on the wire.
void appendXmlText(std::string& out, std::string_view text);

// Appends text escaped for a double-quoted attribute value: as element content, and also the
// quote and the white space that attribute normalisation would turn into spaces.
void appendXmlAttribute(std::string& out, std::string_view text);

// True when the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text) noexcept;

}  // namespace zel
