// zelcall's exit code for each kind of error: only an answer that cannot be read is exit 4;
// zelcall's own or the library's mistakes are internal errors, whatever their kind.
#include "tools/CommandLine.h"
#include "tools/TransportSentence.h"
#include "tools/ZelcallExit.h"
#include "tools/ZelcallOptions.h"

#include "client/Errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using namespace zel::zelcall;

TEST(ZelcallExit, EachKindHasItsCode) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<std::exception>()> make;
    int exit;
  } cases[] = {
      {"FaultError", [] { return std::make_unique<zel::FaultError>("no", "SOAP-ENV:Server", "", ""); }, kFault},
      {"command line", [] { return std::make_unique<zel::cli::UsageError>("bad"); }, kUsage},
      {"TransportError", [] { return std::make_unique<zel::TransportError>("lost", 0); }, kTransport},
      {"Cancelled", [] { return std::make_unique<zel::Cancelled>(); }, kTransport},
      {"ResponseError", [] { return std::make_unique<zel::ResponseError>("not xml"); }, kBadAnswer},
      {"ConversionError", [] { return std::make_unique<zel::ConversionError>("not an int"); }, kBadAnswer},
      {"library UsageError", [] { return std::make_unique<zel::UsageError>("no such op"); }, kInternal},
      {"std::runtime_error", [] { return std::make_unique<std::runtime_error>("oops"); }, kInternal},
      {"std::logic_error", [] { return std::make_unique<std::logic_error>("oops"); }, kInternal},
  };
  for (const auto& c : cases) EXPECT_EQ(exitCodeOf(*c.make()), c.exit) << c.name;
}

TEST(ZelcallExit, ReportsNoMistakeOfOursAsTheKernelsAnswer) {
  EXPECT_EQ(callFailureReport(zel::ConversionError("V: not an int"), "127.0.0.1", 3773, false),
            "the kernel's answer cannot be read: V: not an int");
  EXPECT_EQ(callFailureReport(zel::ResponseError("not XML"), "127.0.0.1", 3773, false),
            "the kernel's answer cannot be read: not XML");
  EXPECT_EQ(callFailureReport(zel::UsageError("no such op"), "127.0.0.1", 3773, false), "internal error: no such op");
  EXPECT_EQ(callFailureReport(std::out_of_range("at"), "127.0.0.1", 3773, false), "internal error: at");
}

TEST(ZelcallExit, FaultReportHasItsPartsWhenPresent) {
  EXPECT_EQ(callFailureReport(zel::FaultError("Nein", "SOAP-ENV:Server", "", ""), "h", 1, false),
            "the kernel answered with a fault\nfaultcode: SOAP-ENV:Server\nfaultstring: Nein");
  EXPECT_EQ(callFailureReport(zel::FaultError("Nein", "SOAP-ENV:Client", "urn:a", "<d/>"), "h", 1, false),
            "the kernel answered with a fault\nfaultcode: SOAP-ENV:Client\nfaultstring: Nein\nfaultactor: urn:a\n"
            "detail: <d/>");
}

TEST(ZelcallExit, TransportAndCancelledSayWhatHappenedThenTheirOwnText) {
  const zel::TransportError refused("Verbindung abgelehnt", 0, zel::TransportError::Cause::Refused);
  EXPECT_EQ(callFailureReport(refused, "::1", 3773, false),
            "the kernel refused the connection (is it running on [::1]:3773?): Verbindung abgelehnt");
  EXPECT_EQ(callFailureReport(zel::Cancelled(), "h", 1, true), cancelledSentence(true) + ": Operation cancelled");
}

}  // namespace
