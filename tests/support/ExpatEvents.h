// What expat, a conforming XML parser with namespace processing, makes of a whole document,
// reported as the push tokenizer reports it: the reference the tokenizer's tests and fuzz target
// compare it with, for well-formedness and for events.
#pragma once

#include "client/xml/XmlTokenizer.h"

#include <optional>
#include <string_view>

namespace zeltest {

// True when expat takes the document (its events then went to the handler), false when it
// refuses it. Empty when expat cannot judge it: there is no expat in this build, the document is
// in UTF-32 or names an encoding expat does not know, or it has a document type declaration
// (whose entities expat defines and the tokenizer, by design, does not).
std::optional<bool> expatEvents(std::string_view doc, zel::XmlHandler& handler);

}  // namespace zeltest
