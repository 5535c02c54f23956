// What a proxy hands the request writer and gets back from the response reader for one call,
// and the bounds it sets on what a response can make the reader do.
#pragma once

#include "client/types/TypeInfo.h"
#include "client/xml/XmlLimits.h"

#include <cstddef>

namespace zel {

// One argument of a call. Every parameter points at its slot, except an input record
// parameter, which points at the record itself (null for none).
struct Argument {
  void* slot = nullptr;
  const void* record = nullptr;
};

// A header record to send: its registered type and the record.
struct HeaderOut {
  const TypeInfo* type;
  const void* object;
};

// Bounds on what a peer can make the reader do; a response beyond them fails cleanly.
struct ReadLimits {
  int maxDepth = 200;                  // nesting of records, lists and variant arrays
  std::size_t maxValues = 20'000'000;  // records, list items and variants materialised
  // Bytes that reading may make (strings, records, list items, copies for references, elements
  // kept for later): this many per byte of the body read so far, and this many more.
  std::size_t bytesPerBodyByte = 2;
  std::size_t extraBytes = 32u << 20;
  XmlLimits xml;  // the shape of the XML itself, whatever its elements mean
};

// A header record read from a response, owned until someone takes it.
struct ReceivedHeader {
  AnyValue value;  // a record slot of the header's type
};

}  // namespace zel
