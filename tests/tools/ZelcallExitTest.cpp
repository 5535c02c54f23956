// zelcall's exit code for each kind of error: only an answer that cannot be read is exit 4;
// zelcall's own or the library's mistakes are internal errors, whatever their kind.
#include "cli/CommandLineError.h"
#include "tools/zelcall/TransportSentence.h"
#include "tools/zelcall/ErrorJson.h"
#include "tools/zelcall/ZelcallExit.h"
#include "tools/zelcall/ZelcallOptions.h"
#include "cli/DocText.h"
#include "cli/ToolDoc.h"

#include "client/base/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace {

using namespace zel::zelcall;

// An error whose kind() text is that of a fault but which is no kind zelcall knows: the exit
// code goes by the error's type, never by its text.
class Unlisted final : public zel::Error {
 public:
  using Error::Error;
  [[nodiscard]] const char* kind() const noexcept override { return "FaultError"; }
};

struct KindCase {
  const char* name;
  std::function<std::unique_ptr<std::exception>()> make;
  int exit;  // as zelcall --help gives it under "Exit codes"
};

const std::vector<KindCase>& kindCases() {
  static const std::vector<KindCase> cases = {
      {"FaultError", [] { return std::make_unique<zel::FaultError>("no", "SOAP-ENV:Server", "", ""); }, kFault},
      {"command line", [] { return std::make_unique<zel::cli::CommandLineError>("bad"); }, kUsage},
      {"TransportError", [] { return std::make_unique<zel::TransportError>("lost", 0); }, kTransport},
      {"Cancelled", [] { return std::make_unique<zel::Cancelled>(); }, kTransport},
      {"ResponseError", [] { return std::make_unique<zel::ResponseError>("not xml"); }, kBadAnswer},
      {"ConversionError", [] { return std::make_unique<zel::ConversionError>("not an int"); }, kBadAnswer},
      {"library UsageError", [] { return std::make_unique<zel::UsageError>("no such op"); }, kInternal},
      {"an error of no kind zelcall knows", [] { return std::make_unique<Unlisted>("pretends"); }, kInternal},
      {"std::runtime_error", [] { return std::make_unique<std::runtime_error>("oops"); }, kInternal},
      {"std::logic_error", [] { return std::make_unique<std::logic_error>("oops"); }, kInternal},
  };
  return cases;
}

TEST(ZelcallExit, EachKindHasItsCode) {
  for (const auto& c : kindCases()) EXPECT_EQ(exitCodeOf(*c.make()), c.exit) << c.name;
}

// Each kind on zelcall's list has a case above, and its own code is the one the case documents.
template <class... Kinds>
void expectEachKindDocumented(zel::ErrorList<Kinds...>) {
  const auto check = []<class Kind>() {
    const auto& cases = kindCases();
    const auto found = std::find_if(cases.begin(), cases.end(), [](const KindCase& c) {
      const std::unique_ptr<std::exception> made = c.make();
      const std::exception& error = *made;
      return typeid(error) == typeid(Kind);
    });
    if (found == cases.end()) {
      ADD_FAILURE() << typeid(Kind).name() << " has no case";
      return;
    }
    EXPECT_EQ(exitOfKind<Kind>(), found->exit) << found->name;
  };
  (check.template operator()<Kinds>(), ...);
}

TEST(ZelcallExit, EachKnownKindHasItsDocumentedCode) { expectEachKindDocumented(KnownErrors{}); }

TEST(ZelcallExit, ReportsNoMistakeOfOursAsTheKernelsAnswer) {
  EXPECT_EQ(callFailureReport(zel::ConversionError("V: not an int"), "127.0.0.1", 3773, false),
            "the kernel's answer cannot be read: V: not an int");
  EXPECT_EQ(callFailureReport(zel::ResponseError("not XML"), "127.0.0.1", 3773, false),
            "the kernel's answer cannot be read: not XML");
  EXPECT_EQ(callFailureReport(zel::UsageError("no such op"), "127.0.0.1", 3773, false), "internal error: no such op");
  EXPECT_EQ(callFailureReport(std::out_of_range("at"), "127.0.0.1", 3773, false), "internal error: at");
  EXPECT_EQ(callFailureReport(Unlisted("pretends"), "127.0.0.1", 3773, false), "internal error: pretends");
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

// The man page lists the table of exit codes, in its order, and every word of --json-errors with
// its code: the documentation and the code cannot part.
TEST(ZelcallExit, ManPageListsTheTables) {
  std::ostringstream man;
  zel::cli::writeManPage(man, toolDoc(), "1");
  const std::string page = man.str();
  std::size_t at = page.find(".SH EXIT STATUS");
  ASSERT_NE(at, std::string::npos);
  for (const ExitMeaning& row : kExitMeanings) {
    const std::string item = ".TP\n\\fB" + std::to_string(row.code) + "\\fR\n" + zel::cli::roff(row.meaning) + "\n";
    const std::size_t found = page.find(item, at);
    EXPECT_NE(found, std::string::npos) << "exit code " << row.code;
    if (found != std::string::npos) at = found;
  }
  for (const ErrorWord& row : kErrorWords) {
    const std::string item = ".TP\n\\fB" + std::string(row.word) + "\\fR\n" + std::to_string(row.code) + ": " +
                             zel::cli::roff(row.meaning) + "\n";
    EXPECT_NE(page.find(item), std::string::npos) << row.word;
  }
}

// Each error's word in --json-errors belongs to its exit code.
TEST(ZelcallExit, EachErrorsWordIsOfItsCode) {
  for (const auto& c : kindCases()) {
    const std::unique_ptr<std::exception> error = c.make();
    const std::string_view word = errorKind(*error);
    const auto row = std::find_if(std::begin(kErrorWords), std::end(kErrorWords),
                                  [&](const ErrorWord& w) { return w.word == word; });
    ASSERT_NE(row, std::end(kErrorWords)) << c.name << ": " << word;
    EXPECT_EQ(row->code, exitCodeOf(*error)) << c.name;
  }
}

}  // namespace
