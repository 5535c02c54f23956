// The receiver of a JSON value as a stream of events: the slot walk (ValueJson.h) emits a
// value once, and a sink either writes it out as text at once (JsonWriter) or builds a tree.
#pragma once

#include <cstdint>
#include <string_view>

namespace zel {

class JsonSink {
 public:
  virtual ~JsonSink() = default;
  virtual void null() = 0;
  virtual void boolean(bool value) = 0;
  virtual void integer(std::int64_t value) = 0;
  virtual void unsignedInteger(std::uint64_t value) = 0;
  virtual void number(double value) = 0;  // finite; non-finite values travel as strings
  virtual void string(std::string_view value) = 0;
  virtual void beginObject() = 0;
  virtual void key(std::string_view name) = 0;  // before each member's value
  virtual void endObject() = 0;
  virtual void beginArray() = 0;
  virtual void endArray() = 0;
};

}  // namespace zel
