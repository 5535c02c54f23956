// Nothing lost in a round trip: values written to the PHP kernel peer through the library and
// through the tool (-SET), then read back through the library, come back equal; values that
// XML 1.0 cannot carry are refused before anything is sent. PHP's SOAP stack shares no code
// with ours, so a value that survives went out and came back by the wire rules alone.
//
// The values are drawn at random with a fixed seed, after a fixed list of every type's limits.
// ZEL_ROUNDTRIP_VALUES (how many random values; default 150) and ZEL_ROUNDTRIP_SEED pick a
// longer or another run, e.g.  ZEL_ROUNDTRIP_VALUES=100000 zel_interop_tests --gtest_filter='RoundTrip*'
#include "PeerCheck.h"
#include "PhpPeer.h"
#include "Process.h"

#include "api/UZELScriptEngine.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "client/types/DateTime.h"
#include "front/Options.h"
#include "kernel/UZELKernel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

constexpr std::uint16_t kBoolean = 12345, kInteger = 12346, kFloat = 12347, kString = 12348;

std::string dataFile(const std::string& moreVariables = {}) {
  return R"({"version": 516,
  "variables": [
    {"id": 12345, "name": "Flag", "type": "vtBoolean", "value": false},
    {"id": 12346, "name": "Count", "type": "vtInteger", "value": 0},
    {"id": 12347, "name": "Measure", "type": "vtFloat", "value": 0.0},
    {"id": 12348, "name": "Text", "type": "vtString", "value": ""})" +
         moreVariables + R"(],
  "scripts": [{"id": 23456, "name": "Hello", "output": "Hello"}]})";
}

std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// What XML 1.0 carries: tab, line feed, carriage return, and the characters from U+0020 on
// except the surrogates, U+FFFE and U+FFFF.
bool xmlCarries(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// A double as the wire carries it: rounded to 15 significant digits (the writer's form), where
// the largest doubles are cut off instead of rounding beyond the range.
double onTheWire(double x) {
  if (!std::isfinite(x)) return x;
  char text[40];
  std::snprintf(text, sizeof text, "%.14e", x);
  const double rounded = std::strtod(text, nullptr);
  if (std::isinf(rounded)) return std::copysign(1.79769313486231e308, x);
  return rounded;
}

// What the PHP peer keeps of that: everything but the sign of zero, since PHP's SOAP stack
// takes "-0" for the integer 0. (Our own reader keeps it: see the client's response tests.)
double afterThePeer(double x) { return x == 0 ? 0.0 : onTheWire(x); }

bool sameDouble(double a, double b) {
  return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A value of one of the four writable types, and how it travels.
struct Value {
  enum class Kind { Boolean, Integer, Float, String } kind = Kind::Boolean;
  bool boolean = false;
  std::int32_t integer = 0;
  double number = 0;
  std::string text;
  bool viaTool = false;
  std::string word;  // the -SET value word that stands for it, when viaTool

  [[nodiscard]] std::uint16_t variable() const {
    switch (kind) {
      case Kind::Boolean:
        return kBoolean;
      case Kind::Integer:
        return kInteger;
      case Kind::Float:
        return kFloat;
      case Kind::String:
        return kString;
    }
    return 0;
  }
  [[nodiscard]] std::string describe() const {
    char buffer[64];
    switch (kind) {
      case Kind::Boolean:
        return boolean ? "true" : "false";
      case Kind::Integer:
        return std::to_string(integer);
      case Kind::Float:
        std::snprintf(buffer, sizeof buffer, "%.17g", number);
        return buffer;
      case Kind::String: {
        std::string shown = "string of " + std::to_string(text.size()) + " bytes:";
        for (std::size_t i = 0; i < text.size() && i < 24; ++i) {
          std::snprintf(buffer, sizeof buffer, " %02X", static_cast<unsigned char>(text[i]));
          shown += buffer;
        }
        return shown;
      }
    }
    return {};
  }
};

// Command-line words that pass 1 or pass 2 would take as options: a value word is never one.
bool isOptionWord(const std::string& word) {
  for (std::size_t i = 0; i < zel::front::optionDocs().size(); ++i)
    if (zel::front::isOption(word, static_cast<zel::front::Option>(i))) return true;
  return false;
}

class ValueSource {
 public:
  explicit ValueSource(std::uint64_t seed) : random_(seed) {}

  // Every type's limits, and texts chosen for what they hold.
  std::vector<Value> limits() {
    std::vector<Value> values;
    for (const bool b : {true, false}) values.push_back(boolean(b));
    for (const std::int32_t i :
         {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 0, -1, 1})
      values.push_back(integer(i));
    using L = std::numeric_limits<double>;
    for (const double d :
         {-0.0, 0.0, L::denorm_min(), -L::denorm_min(), L::max(), L::lowest(), L::min(), 1e-300, -1e-300, 0.1, 1.0 / 3,
          2.5e-320, 1.7976931348623e308, L::quiet_NaN(), L::infinity(), -L::infinity()})
      values.push_back(number(d));
    std::string planes;
    for (char32_t plane = 0; plane <= 16; ++plane) {
      appendUtf8(planes, plane * 0x10000 + 0x100);
      appendUtf8(planes, plane * 0x10000 + 0xFFFD);
    }
    for (const std::string& t :
         {std::string(), std::string("<a href=\"x\">&amp; 'q' ]]> </a>"), std::string("\r\n\r\t\n"), std::string(" "),
          std::string("\t\n  "), std::string("  leading and trailing  "),
          std::string("\xEF\xBF\xBD\xEE\x80\x80\xED\x9F\xBF"), planes, std::string("\xF4\x8F\xBF\xBF\xF0\x90\x80\x80"),
          std::string("-D"), std::string("\\\\server\\share")})
      values.push_back(string(t));
    // One string of 1 MB from all planes, through the library (beyond a command-line word's limit).
    std::string large = text(kMegabyte);
    while (large.size() > kMegabyte) large.pop_back();  // at most a character's tail
    while (!isValidEnding(large)) large.pop_back();
    large.append(kMegabyte - large.size(), 'z');
    values.push_back(string(large));
    // Each of them once more through the tool, where a word can stand for it.
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) {
      Value v = values[i];
      if (toolWord(v)) values.push_back(std::move(v));
    }
    return values;
  }

  // A value of a random type; a long string now and then when long is true.
  Value next(bool long_) {
    Value v;
    switch (random_() % 4) {
      case 0:
        v = boolean(random_() % 2 == 0);
        break;
      case 1:
        v = integer(randomInteger());
        break;
      case 2:
        v = number(randomDouble());
        break;
      default:
        v = string(text(long_ && random_() % 500 == 0 ? 65536 + random_() % (kMegabyte - 65536) : textLength()));
        break;
    }
    return v;
  }

  // Gives the value a word for -SET (in one of the forms the number rules read); false when
  // no word can stand for it.
  bool toolWord(Value& v) {
    char buffer[64];
    switch (v.kind) {
      case Value::Kind::Boolean: {
        static const char* const kTrue[] = {"1", "true", "TRUE", "True", "2.5", "-1", "1E400", "0.0000001", " 7 "};
        static const char* const kFalse[] = {"0", "false", "FALSE", "-0", "0.0", "0e999999", "1E-5000", " 0 "};
        v.word = v.boolean ? kTrue[random_() % std::size(kTrue)] : kFalse[random_() % std::size(kFalse)];
        break;
      }
      case Value::Kind::Integer:
        switch (random_() % 3) {
          case 0:
            std::snprintf(buffer, sizeof buffer, "%" PRId32, v.integer);
            break;
          case 1:
            std::snprintf(buffer, sizeof buffer, "$%" PRIX32, static_cast<std::uint32_t>(v.integer));
            break;
          default:
            std::snprintf(buffer, sizeof buffer, "%s%" PRId32, v.integer >= 0 ? " +" : " ", v.integer);
            break;
        }
        v.word = buffer;
        break;
      case Value::Kind::Float:
        if (!std::isfinite(v.number)) return false;  // the float rule has no words for these
        std::snprintf(buffer, sizeof buffer, "%.17g", v.number);
        v.word = buffer;
        break;
      case Value::Kind::String:
        if (v.text.size() > kLongestWord || isOptionWord(v.text)) return false;
        v.word = v.text;
        break;
    }
    v.viaTool = true;
    return true;
  }

  std::mt19937_64& random() { return random_; }

  static Value boolean(bool b) {
    Value v;
    v.kind = Value::Kind::Boolean;
    v.boolean = b;
    return v;
  }
  static Value integer(std::int32_t i) {
    Value v;
    v.kind = Value::Kind::Integer;
    v.integer = i;
    return v;
  }
  static Value number(double d) {
    Value v;
    v.kind = Value::Kind::Float;
    v.number = d;
    return v;
  }
  static Value string(std::string t) {
    Value v;
    v.kind = Value::Kind::String;
    v.text = std::move(t);
    return v;
  }

  static constexpr std::size_t kMegabyte = 1024 * 1024;
  static constexpr std::size_t kLongestWord = 64 * 1024;  // well below the system's limit for one word

 private:
  static bool isValidEnding(const std::string& s) {
    // No sequence cut off at the end: find the last lead byte and check its length.
    std::size_t i = s.size();
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
    if (i == 0) return true;
    const auto lead = static_cast<unsigned char>(s[i - 1]);
    const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return s.size() - (i - 1) == n;
  }

  std::int32_t randomInteger() {
    const int bits = static_cast<int>(random_() % 33);  // small numbers as often as large ones
    const std::uint64_t magnitude = bits == 0 ? 0 : random_() >> (64 - bits);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(random_() % 2 ? magnitude : ~magnitude));
  }

  double randomDouble() {
    switch (random_() % 4) {
      case 0: {  // any bit pattern: subnormals, extremes, NaN and the infinities included
        return std::bit_cast<double>(random_());
      }
      case 1: {  // a decimal of a few digits, the way people write them
        const double digits = static_cast<double>(random_() % 1000000) * (random_() % 2 ? 1 : -1);
        return digits / std::pow(10.0, static_cast<double>(random_() % 8));
      }
      case 2:
        return std::uniform_real_distribution<double>(-1e6, 1e6)(random_);
      default:
        return std::ldexp(static_cast<double>(random_() >> 11), static_cast<int>(random_() % 2100) - 1100);
    }
  }

  std::size_t textLength() {
    const auto r = random_() % 100;
    return r < 70 ? random_() % 17 : r < 95 ? random_() % 513 : random_() % 8193;
  }

  char32_t character() {
    static constexpr std::string_view kSpecial = "<>&\"']\t\n\r -";
    const auto r = random_() % 10;
    if (r < 3) return static_cast<char32_t>(0x20 + random_() % 95);
    if (r < 4) return static_cast<char32_t>(kSpecial[random_() % kSpecial.size()]);
    for (;;) {  // any plane, any character XML carries
      const auto c = static_cast<char32_t>((random_() % 17) * 0x10000 + random_() % 0x10000);
      if (xmlCarries(c)) return c;
    }
  }

  // Random text of about the length in bytes.
  std::string text(std::size_t bytes) {
    std::string t;
    t.reserve(bytes + 4);
    while (t.size() < bytes) appendUtf8(t, character());
    return t;
  }

  std::mt19937_64 random_;
};

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    const zelinterop::PeerVerdict verdict = zelinterop::peerVerdict();
    if (verdict.action == zelinterop::PeerVerdict::Action::Fail) FAIL() << verdict.message;
    if (verdict.action == zelinterop::PeerVerdict::Action::Skip) GTEST_SKIP() << verdict.message;
    peer_ = std::make_unique<zelinterop::PhpPeer>(dataFile(), true);
    zel::Host = "127.0.0.1";
    zel::Port = peer_->port();
    vars_ = IZELVariableManager::Bind(zel::CreateServiceProxy("IZELVariableManager"));
    engine_ = IZELScriptEngine::Bind(zel::CreateServiceProxy("IZELScriptEngine"));
  }

  // Runs ZELCommand in the C locale (words read as UTF-8) to set the variable; the text report.
  zeltest::RunResult setWithTool(std::uint16_t variable, const std::string& word) {
    zeltest::RunOptions headless;
    headless.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    headless.setEnv = {"LC_ALL=C"};
    return zeltest::run({ZELCOMMAND, "-P", std::to_string(peer_->port()), "-D", "-S", std::to_string(variable), word},
                        headless);
  }

  static std::string reportRow(const std::string& out) {
    const auto end = out.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    const auto start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1,
                      end - (start == std::string::npos ? 0 : start + 1) + 1);
  }

  void write(const Value& v) {
    if (v.viaTool) {
      const auto r = setWithTool(v.variable(), v.word);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      const std::string id = std::to_string(v.variable());
      ASSERT_EQ(reportRow(r.out), "Set\t" + id + "\t" + id + "\tOkay\t") << r.out;
      return;
    }
    switch (v.kind) {
      case Value::Kind::Boolean:
        vars_->WriteVariableBoolean(kBoolean, v.boolean);
        break;
      case Value::Kind::Integer:
        vars_->WriteVariableInteger(kInteger, v.integer);
        break;
      case Value::Kind::Float:
        vars_->WriteVariableFloat(kFloat, v.number);
        break;
      case Value::Kind::String:
        vars_->WriteVariableString(kString, v.text);
        break;
    }
  }

  // Reads the value back (by its read operation, or inside the variable's record); empty when
  // it came back equal, else what came back.
  std::optional<std::string> readBack(const Value& v, bool asRecord) {
    std::unique_ptr<TZELVariable> record;
    if (asRecord) {
      record = vars_->GetVariable(v.variable());
      if (!record || !record->VariableValue) return "no value record";
      if (!record->VariableUpdated || !record->VariableChanged) return "no date-times in the record";
    }
    const TZELVarValue* value = record ? record->VariableValue.get() : nullptr;
    switch (v.kind) {
      case Value::Kind::Boolean: {
        const bool b = value ? value->ValueBoolean : vars_->ReadVariableBoolean(kBoolean);
        if (b == v.boolean) return std::nullopt;
        return b ? "true" : "false";
      }
      case Value::Kind::Integer: {
        const std::int32_t i = value ? value->ValueInteger : vars_->ReadVariableInteger(kInteger);
        if (i == v.integer) return std::nullopt;
        return std::to_string(i);
      }
      case Value::Kind::Float: {
        const double d = value ? value->ValueFloat : vars_->ReadVariableFloat(kFloat);
        if (sameDouble(d, afterThePeer(v.number))) return std::nullopt;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g (expected %.17g)", d, afterThePeer(v.number));
        return std::string(buffer);
      }
      case Value::Kind::String: {
        const std::string t = value ? value->ValueString : vars_->ReadVariableString(kString);
        if (t == v.text) return std::nullopt;
        return ValueSource::string(t).describe();
      }
    }
    return "?";
  }

  std::unique_ptr<zelinterop::PhpPeer> peer_;
  std::shared_ptr<IZELVariableManager> vars_;
  std::shared_ptr<IZELScriptEngine> engine_;
};

TEST_F(RoundTrip, ValuesComeBackEqual) {
  const std::uint64_t seed = setting("ZEL_ROUNDTRIP_SEED", 20240229);
  const std::uint64_t count = setting("ZEL_ROUNDTRIP_VALUES", 150);
  const bool longRun = count > 1000;
  ValueSource source(seed);
  std::vector<Value> values = source.limits();
  const std::size_t fixed = values.size();

  const auto started = std::chrono::steady_clock::now();
  std::size_t checked = 0, viaTool = 0, asRecord = 0, mismatches = 0, callsSinceStart = 0;
  auto check = [&](const Value& v, std::size_t index) {
    write(v);
    if (testing::Test::HasFatalFailure()) return;
    const bool record = index % 7 == 0;
    const std::optional<std::string> back = readBack(v, record);
    ++checked;
    viaTool += v.viaTool;
    asRecord += record;
    callsSinceStart += v.viaTool ? 4 : 2;
    if (back && ++mismatches <= 20) {
      ADD_FAILURE() << "value " << index << (v.viaTool ? " (through -SET '" + v.word.substr(0, 40) + "')" : "")
                    << (record ? " read in its record" : "") << ": sent " << v.describe() << ", came back " << *back
                    << "  [seed " << seed << "]";
    }
    // The peer reads its whole state at every request: a long string is not left there.
    if (v.kind == Value::Kind::String && v.text.size() > ValueSource::kLongestWord) {
      vars_->WriteVariableString(kString, "");
      ++callsSinceStart;
    }
    // The peer numbers its logged requests by listing them: a fresh log now and then keeps it fast.
    if (callsSinceStart > 1500) {
      peer_->restart();
      callsSinceStart = 0;
    }
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    check(values[i], i);
    if (testing::Test::HasFatalFailure()) return;
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    Value v = source.next(longRun);
    if (source.random()() % (longRun ? 25 : 15) == 0) source.toolWord(v);
    check(v, fixed + i);
    if (testing::Test::HasFatalFailure()) return;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(mismatches, 0u);
  std::printf(
      "round trip: %zu values (%zu fixed, %zu through -SET, %zu read in their record), seed %llu, "
      "%.1f s, %zu not equal\n",
      checked, fixed, viaTool, asRecord, static_cast<unsigned long long>(seed), seconds, mismatches);
}

// Text XML 1.0 cannot carry never leaves: the library refuses it before sending, and the tool
// reports its write as a mismatch without a write call.
TEST_F(RoundTrip, WhatXmlCannotCarryIsRefusedBeforeSending) {
  const std::string refused[] = {
      std::string("a\x01z"),       std::string("nul\0inside", 10), std::string("\x1F"),
      std::string("\x0B\x0C"),     std::string("\xEF\xBF\xBE"),    std::string("\xEF\xBF\xBF"),
      std::string("\xED\xA0\x80"), std::string("bad \xFF byte"),   std::string("cut \xE2\x82")};
  vars_->WriteVariableString(kString, "before");
  const std::size_t callsBefore = peer_->callCount();
  for (const std::string& t : refused) {
    EXPECT_THROW(vars_->WriteVariableString(kString, t), zel::ConversionError) << ValueSource::string(t).describe();
  }
  EXPECT_EQ(peer_->callCount(), callsBefore) << "nothing was sent";

  // Through the tool: a control character is refused ("Variable type mismatch.", no write call)...
  const auto r = setWithTool(kString, "a\x01z");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(reportRow(r.out), "Set\t12348\t12348\tFail\tVariable type mismatch.");
  const auto calls = peer_->calls();
  ASSERT_EQ(calls.size(), callsBefore + 3) << "the probe, the existence check and the record only";
  EXPECT_EQ(calls.back()["operation"], "GetVariable");
  EXPECT_EQ(vars_->ReadVariableString(kString), "before");
  // ...while bytes the locale cannot read are no refusal: each becomes "?".
  const auto latin1 = setWithTool(kString,
                                  "Gr\xFC\xDF"
                                  "e");
  EXPECT_EQ(reportRow(latin1.out), "Set\t12348\t12348\tOkay\t");
  EXPECT_EQ(vars_->ReadVariableString(kString), "Gr??e");
}

// Date-times inside records: written by the library inside an in-out record (which the peer
// decodes and logs, then refuses as not implemented), then served by the peer inside variable
// records and read by the library: the text and its parts come back as they were.
TEST_F(RoundTrip, DateTimesInsideRecords) {
  std::mt19937_64 random(setting("ZEL_ROUNDTRIP_SEED", 20240229));
  auto pick = [&](int low, int high) {
    return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
  };
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  std::vector<std::string> texts = {"2000-02-29T00:00:00Z",         "1900-02-28T23:59:59.999-14:00",
                                    "2024-12-31T24:00:00+14:00",    "0001-01-01T00:00:00",
                                    "9999-12-31T23:59:59.1234567Z", "2024-06-30T12:00:00.5+05:30",
                                    "-0044-03-15T12:00:00Z",        "12345-01-01T00:00:00Z"};
  while (texts.size() < 60) {
    const int year = random() % 5 == 0 ? pick(1, 9999) : pick(1900, 2100);
    const int month = pick(1, 12);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int day = pick(1, kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0));
    char text[64];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, pick(0, 23),
                          pick(0, 59), pick(0, 59));
    if (random() % 2) {
      const int digits = pick(1, 9);
      n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ".");
      for (int d = 0; d < digits; ++d)
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%d", pick(0, 9));
    }
    switch (random() % 3) {
      case 0:
        break;
      case 1:
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "Z");
        break;
      default: {
        const int hours = pick(0, 14);
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%c%02d:%02d", random() % 2 ? '+' : '-',
                      hours, hours == 14 ? 0 : pick(0, 59));
      }
    }
    texts.emplace_back(text);
  }

  // Out through the library, inside records nested in an in-out record.
  auto info = std::make_unique<TZELExecuteInfo>();
  for (const std::string& t : texts) {
    auto variable = std::make_unique<TZELPHPVariable>();
    variable->VariableName = "WHEN";
    variable->VariableValue = std::make_unique<TZELVarValue>();
    variable->VariableValue->ValueType = vtVariant;
    variable->VariableValue->ValueVariant = zel::DateTime::parse(t);
    info->ServerVariables.push_back(std::move(variable));
  }
  EXPECT_THROW(engine_->ExecuteScriptEx(23456, "zel", true, info), zel::FaultError);
  const Json decoded = peer_->calls().back()["args"]["ExecuteInfo"]["ServerVariables"];
  ASSERT_EQ(decoded.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(decoded[i]["VariableValue"]["ValueVariant"], texts[i]);

  // Back through the library, inside the variable records the peer writes.
  std::string more;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    more += ",{\"id\": " + std::to_string(20000 + i) +
            ", \"type\": \"vtInteger\", \"value\": 0, \"updated\": " + Json(texts[i]).dump() +
            ", \"changed\": " + Json(texts[(i + 1) % texts.size()]).dump() + "}";
  }
  peer_->restart(dataFile(more));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const auto record = vars_->GetVariable(static_cast<std::uint16_t>(20000 + i));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->VariableUpdated.has_value());
    ASSERT_TRUE(record->VariableChanged.has_value());
    EXPECT_EQ(record->VariableUpdated->text(), texts[i]);
    EXPECT_EQ(record->VariableChanged->text(), texts[(i + 1) % texts.size()]);
    const zel::DateTime sent = zel::DateTime::parse(texts[i]);
    const zel::DateTime& got = *record->VariableUpdated;
    EXPECT_EQ(std::vector<int>({got.year(), got.month(), got.day(), got.hour(), got.minute(), got.second(),
                                got.millisecond(), got.offsetMinutes(), got.hasOffset()}),
              std::vector<int>({sent.year(), sent.month(), sent.day(), sent.hour(), sent.minute(), sent.second(),
                                sent.millisecond(), sent.offsetMinutes(), sent.hasOffset()}));
  }
}

}  // namespace
