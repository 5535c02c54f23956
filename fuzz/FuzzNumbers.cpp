// The text-to-number rules of the command line and of the wire, on arbitrary text.
#include "access/TextToNumber.h"
#include "client/base/Errors.h"
#include "client/types/DateTime.h"
#include "client/types/ValueText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto attempt = [](auto&& f) {
    try {
      f();
    } catch (const zel::ConversionError&) {}
  };
  attempt([&] { (void)zel::access::textToInteger(text); });
  attempt([&] {
    const double v = zel::access::textToFloat(text, '.');
    if (!std::isfinite(v)) std::abort();  // the rule never yields infinities or NaN
  });
  attempt([&] { (void)zel::access::textToFloat(text, ','); });
  attempt([&] { (void)zel::access::textToBoolean(text, '.'); });
  attempt([&] { (void)zel::parseWireInteger(text); });
  attempt([&] { (void)zel::parseWireInt64(text); });
  attempt([&] {
    // What the writer makes of a value it read must read back as the same value.
    const double v = zel::parseWireFloat(text);
    std::string written;
    zel::appendFloat(written, v);
    const double back = zel::parseWireFloat(written);
    if (!std::isnan(v) && std::abs(back - v) > std::abs(v) * 1e-14) std::abort();
  });
  attempt([&] { (void)zel::DateTime::parse(text); });
  return 0;
}
