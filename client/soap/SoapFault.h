// The parts of a response that a message quotes: a fault's parts and detail, and the response
// element when its result is missing. They are small and rare, so they are kept as recorded and
// printed the way the parse would print them.
#pragma once

#include "client/xml/XmlRecording.h"

#include <string>

namespace zel {

// The recorded element's XML as a message quotes it, without text of nothing but white space.
std::string quotedXml(const XmlRecording& element);

// Throws the FaultError a recorded Fault element describes.
[[noreturn]] void throwFault(const XmlRecording& fault);

}  // namespace zel
