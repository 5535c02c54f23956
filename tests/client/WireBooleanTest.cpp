// A boolean's text from the kernel: a value's text is read with the XML white space around it
// dropped; an attribute's (xsi:nil, mustUnderstand) exactly as it stands, as the kernel runtime
// reads it.
#include "api/Registry.h"
#include "api/UZELVariableManager.h"
#include "client/soap/SoapReader.h"
#include "client/types/ValueText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Case {
  std::string text;
  bool value;      // as the text of an xsd:boolean value
  bool attribute;  // as the text of an attribute
};

const Case kCases[] = {
    {"true", true, true},   {"TRUE", true, true},    {"True", true, true},    {"1", true, true},
    {" true", true, false}, {"true\n", true, false}, {"\t1\r ", true, false}, {"false", false, false},
    {"0", false, false},    {"", false, false},      {"yes", false, false},   {"01", false, false},
    {"+1", false, false},   {"tru", false, false},   {"true1", false, false}, {"t rue", false, false},
};

TEST(WireBoolean, ValuesTakeWhiteSpaceAroundThemAttributesDoNot) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(zel::parseWireBoolean(c.text), c.value);
    EXPECT_EQ(zel::isTrueText(c.text), c.attribute);
  }
}

// The same texts through the reader: a boolean element's content, and a record's xsi:nil.
TEST(WireBoolean, TheReaderReadsValuesAndNilMarkersSo) {
  const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  for (const Case& c : kCases) {
    SCOPED_TRACE("'" + c.text + "'");
    std::string value = "<v>" + c.text + "</v>";
    bool got = !c.value;
    zel::readValueFromXml(value, zel::serviceCatalogue(), zel::typeOf<bool>(), &got);
    EXPECT_EQ(got, c.value);

    std::string record = "<v" + xsi + " xsi:nil=\"" + c.text + "\"><IndexInt>5</IndexInt></v>";
    std::unique_ptr<TZELVarValue> read;
    zel::readValueFromXml(record, zel::serviceCatalogue(), zel::typeOf<std::unique_ptr<TZELVarValue>>(), &read);
    EXPECT_EQ(read == nullptr, c.attribute) << "nil when the attribute reads as true";
  }
}

}  // namespace
