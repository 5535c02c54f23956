/*
 * Checks the plain-text form of the debug report, both the escaping of one field and the layout of
 * a whole report. The escape pairs run one by one through a parameterised test, while the layout
 * tests compare the complete output, so a changed caption, tab or line end fails them. Tabs and
 * newlines separate fields and records, so the same characters inside a field must come out as
 * two-character escapes.
 */
#include "TextReport.h"

#include <gtest/gtest.h>

namespace zel::ui {
namespace {

struct EscapeCase {
  const char* text;
  const char* written;
};

class EscapeReportFieldTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeReportFieldTest, KeepsEveryRecordOnOneLine) {
  EXPECT_EQ(escapeReportField(GetParam().text), GetParam().written);
}

// Each pair is the raw text and its expected form. The literal with \xFC is split because a hex
// escape takes in all hex digits that follow, and the c of "che" would count as one.
INSTANTIATE_TEST_SUITE_P(Fields, EscapeReportFieldTest,
                         testing::Values(EscapeCase{"", ""}, EscapeCase{"plain text 123", "plain text 123"},
                                         EscapeCase{"a\\b", "a\\\\b"}, EscapeCase{"a\tb", "a\\tb"},
                                         EscapeCase{"a\rb", "a\\rb"},
                                         EscapeCase{"line 1\nline 2\n", "line 1\\nline 2\\n"},
                                         EscapeCase{"\r\n\t\\", "\\r\\n\\t\\\\"},
                                         // Already escaped-looking text must stay tellable from the real thing.
                                         EscapeCase{"\\n", "\\\\n"},
                                         EscapeCase{"K\xFC"
                                                    "che",
                                                    "K\xFC"
                                                    "che"}));

DebugReport sampleReport() {
  auto list = std::make_shared<TDebugList>();
  // Backslash, carriage return, newline and tab all occur here, so this one row shows each escape
  // in place.
  list->push_back({"Run", "Lights\\On", 12345, true, "first line\r\nsecond\tline"});
  list->push_back({"Set", "Kitchen", 65535, false, "Variable type mismatch."});
  list->push_back({"Set", "-P", 0, true, ""});
  return {"kernel.local", -5, "0204", true, list};
}

// The empty message of the third record still gets its tab, so each row has four tabs whatever its
// content.
TEST(TextReportTest, WritesHeaderColumnsAndOneEscapedLinePerRecord) {
  EXPECT_EQ(textReport(sampleReport()),
            "ZELCommand - Debug\n"
            "Host: kernel.local\n"
            "Port: -5\n"
            "State: Good\n"
            "ZEL Kernel: 2.04\n"
            "Action\tParameter\tID\tFound\tMessage\n"
            "Run\tLights\\\\On\t12345\tOkay\tfirst line\\r\\nsecond\\tline\n"
            "Set\tKitchen\t65535\tFail\tVariable type mismatch.\n"
            "Set\t-P\t0\tOkay\t\n");
}

TEST(TextReportTest, FailedProbeHasNoRows) {
  // A null list and an empty one must give the same report, which ends after the column line.
  for (const bool withList : {false, true}) {
    EXPECT_EQ(
        textReport({"10.1.2.3", 2147483647, "0000", false, withList ? std::make_shared<const TDebugList>() : nullptr}),
        "ZELCommand - Debug\n"
        "Host: 10.1.2.3\n"
        "Port: 2147483647\n"
        "State: Failed\n"
        "ZEL Kernel: 0.00\n"
        "Action\tParameter\tID\tFound\tMessage\n")
        << "with list: " << withList;
  }
}

}  // namespace
}  // namespace zel::ui
