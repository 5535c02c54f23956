#include "JsonWriter.h"

// The shortest-text conversion of doubles that nlohmann::json's dump() uses (Grisu2), so that
// numbers keep the exact text they had; its digits can differ from std::to_chars's in rare cases.
#include <nlohmann/detail/conversions/to_chars.hpp>

#include <charconv>
#include <cmath>

namespace zel {
namespace {

constexpr std::size_t kSpillAt = 64 * 1024;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The number of bytes of a UTF-8 sequence led by b and the range of its second byte; 0 for a
// byte that leads no sequence. The ranges leave out overlong forms, surrogates and code points
// above U+10FFFF.
struct Lead {
  std::size_t length;
  unsigned char low;
  unsigned char high;
};

constexpr Lead leadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

void JsonWriter::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (needComma_) buffer_ += ',';
  if (indented_ && depth_ > 0) newLine();
  empty_ = false;
}

void JsonWriter::newLine() {
  buffer_ += '\n';
  buffer_.append(static_cast<std::size_t>(2 * depth_), ' ');
}

void JsonWriter::close(char bracket) {
  --depth_;
  if (indented_ && !empty_) newLine();
  buffer_ += bracket;
  needComma_ = true;
  empty_ = false;
  spill();
}

void JsonWriter::spill() {
  if (out_ != nullptr && buffer_.size() >= kSpillAt) flush();
}

bool JsonWriter::flush() {
  if (out_ == nullptr) return true;
  if (!buffer_.empty()) {
    std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
  }
  return std::fflush(out_) == 0 && std::ferror(out_) == 0;
}

void JsonWriter::raw(std::string_view text) {
  buffer_ += text;
  spill();
}

void JsonWriter::scalar(std::string_view text) {
  separate();
  buffer_ += text;
  needComma_ = true;
  spill();
}

void JsonWriter::null() { scalar("null"); }

void JsonWriter::boolean(bool value) { scalar(value ? "true" : "false"); }

void JsonWriter::integer(std::int64_t value) {
  char text[24];
  const auto r = std::to_chars(text, text + sizeof text, value);
  scalar(std::string_view(text, static_cast<std::size_t>(r.ptr - text)));
}

void JsonWriter::unsignedInteger(std::uint64_t value) {
  char text[24];
  const auto r = std::to_chars(text, text + sizeof text, value);
  scalar(std::string_view(text, static_cast<std::size_t>(r.ptr - text)));
}

void JsonWriter::number(double value) {
  // Non-finite numbers as dump() writes them; the slot walk never sends one.
  if (!std::isfinite(value)) return scalar("null");
  char text[64];
  const char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
  scalar(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// Escapes as dump() does with error_handler_t::replace and UTF-8 kept: the two-character
// escapes, \u00xx for other control characters, and U+FFFD for each invalid stretch.
void JsonWriter::quoted(std::string_view text) {
  buffer_ += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      switch (b) {
        case '\b':
          buffer_ += "\\b";
          break;
        case '\t':
          buffer_ += "\\t";
          break;
        case '\n':
          buffer_ += "\\n";
          break;
        case '\f':
          buffer_ += "\\f";
          break;
        case '\r':
          buffer_ += "\\r";
          break;
        case '"':
          buffer_ += "\\\"";
          break;
        case '\\':
          buffer_ += "\\\\";
          break;
        default:
          if (b <= 0x1F) {
            static constexpr char kHex[] = "0123456789abcdef";
            buffer_ += "\\u00";
            buffer_ += kHex[b >> 4];
            buffer_ += kHex[b & 15];
          } else {
            buffer_ += static_cast<char>(b);
          }
      }
      ++i;
      continue;
    }
    const Lead lead = leadOf(b);
    if (lead.length == 0) {  // a byte that starts nothing: replaced on its own
      buffer_ += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    for (; j < i + lead.length && j < text.size(); ++j) {
      const auto c = static_cast<unsigned char>(text[j]);
      const bool fits = j == i + 1 ? c >= lead.low && c <= lead.high : c >= 0x80 && c <= 0xBF;
      if (!fits) break;
    }
    if (j == i + lead.length) {
      buffer_.append(text.substr(i, lead.length));
    } else {
      // A sequence broken off: replaced as a whole; the byte that broke it is read again
      // (at the end of the text there is none).
      buffer_ += kReplacement;
    }
    i = j;
  }
  buffer_ += '"';
}

void JsonWriter::string(std::string_view value) {
  separate();
  quoted(value);
  needComma_ = true;
  spill();
}

void JsonWriter::beginObject() {
  separate();
  buffer_ += '{';
  needComma_ = false;
  ++depth_;
  empty_ = true;
}

void JsonWriter::key(std::string_view name) {
  separate();
  quoted(name);
  buffer_ += indented_ ? ": " : ":";
  needComma_ = false;
  afterKey_ = true;
}

void JsonWriter::endObject() { close('}'); }

void JsonWriter::beginArray() {
  separate();
  buffer_ += '[';
  needComma_ = false;
  ++depth_;
  empty_ = true;
}

void JsonWriter::endArray() { close(']'); }

}  // namespace zel
