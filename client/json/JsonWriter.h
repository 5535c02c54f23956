// JSON text written as it is emitted, through a small buffer: the output of a call with 10,000
// records needs no tree of them. The text is exactly what nlohmann::json's dump() gives
// (compact, UTF-8 kept, invalid UTF-8 replaced by U+FFFD, the same number forms), so that the
// output of zelcall did not change when it stopped building a tree. Indented, it is what
// dump(2) gives: each member and item on a line of its own, two spaces deeper per level.
#pragma once

#include "JsonSink.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace zel {

// Compact for pipes and programs (the default), indented for people.
enum class JsonLayout { Compact, Indented };

class JsonWriter final : public JsonSink {
 public:
  // Writes to the stream (not owned); the text collects in the writer until flush() or
  // until its buffer is full.
  explicit JsonWriter(std::FILE* out, JsonLayout layout = JsonLayout::Compact)
      : out_(out), indented_(layout == JsonLayout::Indented) {}
  // Collects the text in a string instead (for tests and short texts).
  explicit JsonWriter(JsonLayout layout = JsonLayout::Compact) : indented_(layout == JsonLayout::Indented) {}
  ~JsonWriter() override { flush(); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void null() override;
  void boolean(bool value) override;
  void integer(std::int64_t value) override;
  void unsignedInteger(std::uint64_t value) override;
  void number(double value) override;
  void string(std::string_view value) override;
  void beginObject() override;
  void key(std::string_view name) override;
  void endObject() override;
  void beginArray() override;
  void endArray() override;

  // Text outside the JSON value (a newline after it).
  void raw(std::string_view text);
  // Hands the buffered text to the stream; false when the stream reports an error.
  bool flush();
  // The text so far, when writing to no stream.
  [[nodiscard]] const std::string& text() const noexcept { return buffer_; }

 private:
  void separate();
  void close(char bracket);
  void newLine();
  void scalar(std::string_view text);
  void quoted(std::string_view text);
  void spill();

  std::FILE* out_ = nullptr;
  std::string buffer_;
  // A comma goes before the next value or key exactly when a whole value was the last thing
  // written inside the same container; a key or an opening bracket clears it.
  bool needComma_ = false;
  // The indented layout: how deep the next line is, whether a key was just written (its value
  // follows on the same line) and whether the innermost container is still empty ("[]", "{}").
  bool indented_ = false;
  int depth_ = 0;
  bool afterKey_ = false;
  bool empty_ = false;
};

}  // namespace zel
