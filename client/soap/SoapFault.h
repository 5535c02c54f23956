// The parts of a response that a message quotes: a fault's parts and detail, and the response
// element when its result is missing. They come from what was recorded, within the reader's
// limits and budget; a message quotes a few kilobytes at most.
#pragma once

#include "client/xml/XmlRecording.h"

#include <cstddef>
#include <string>

namespace zel {

// What a message quotes of an element at most; a longer quote is cut and says so.
inline constexpr std::size_t kMaxQuotedBytes = 4096;

// The recorded element's XML as a message quotes it, without text of nothing but white space,
// cut after kMaxQuotedBytes.
std::string quotedXml(const XmlRecording& element);

// Throws the FaultError a recorded Fault element describes.
[[noreturn]] void throwFault(const XmlRecording& fault);

}  // namespace zel
