// Records of the catalogue read from, and written into, kernel answers: which of the two
// module records a response yields, renamed fields, and parts that may be absent.
#include "ApiXml.h"

#include "api/Registry.h"
#include "api/UZELEventManager.h"
#include "api/UZELInstanceManager.h"
#include "api/UZELModule.h"
#include "api/UZELModuleLoader.h"
#include "api/UZELObjectManager.h"
#include "api/UZELSOAPServer.h"
#include "api/UZELTimerPool.h"
#include "client/soap/SoapReader.h"
#include "client/soap/SoapWriter.h"
#include "server/ResponseWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Wraps a response fragment in a complete SOAP envelope. The extraBody text lands after the
// response element, as its sibling in the Body, which is where records with an id go so that an
// href in the response can reach them. NS2 and NS3 are bound on the Body and xsi, xsd and SOAP-ENC
// on the Envelope, so both fragments may use these prefixes. The text is inserted without
// escaping, so callers must pass well-formed XML.
std::string envelope(std::string_view serviceNamespace, std::string_view response, std::string_view extraBody = {}) {
  std::string s =
      "<?xml version=\"1.0\"?>\n"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
      "<SOAP-ENV:Body xmlns:NS2=\"urn:UZELTypes\" xmlns:NS3=\"urn:SomethingElse\">"
      "<NS1:Response xmlns:NS1=\"";
  s += serviceNamespace;
  s += "\">";
  s += response;
  s += "</NS1:Response>";
  s += extraBody;
  s += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return s;
}

// Reads the result of an operation that takes no in-out values.
template <class R>
R readResult(const zel::ServiceInfo& service, std::string_view operation, std::string body) {
  const zel::OperationInfo* op = service.find(operation);
  EXPECT_NE(op, nullptr) << operation;
  std::vector<zel::AnyValue> slots;
  std::vector<zel::Argument> args;
  // The reader gets one argument for each declared parameter, built from the type the catalogue
  // gives. The helper does not look at these values afterwards; just the result is handed back.
  for (const zel::ParamInfo& p : op->params) args.push_back({slots.emplace_back(p.type()).slot(), nullptr});
  std::vector<zel::ReceivedHeader> headers;
  // Value-initialised, so a pointer result starts as null and a list as empty. The tests' checks
  // for a non-null result therefore prove that the read filled it in.
  R result{};
  zel::readResponse(body, zel::serviceCatalogue(), service, *op, &result, args, headers);
  return result;
}

// The first three fields belong to the basic module record and the other six are checked on the
// extended one. The same text is used for both, so a case that expects the basic record also shows
// that the six surplus elements do not make the read fail. The arrays cover one, zero and two
// items.
constexpr std::string_view kNineFields =
    "<ModuleID>{A1}</ModuleID><ModuleName>Dimmer</ModuleName><ModuleType>mtDevice</ModuleType>"
    "<ParentRequirements xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[1]\"><item>{P1}</item>"
    "</ParentRequirements>"
    "<ChildRequirements xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[0]\"/>"
    "<Implemented xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[2]\"><item>{I1}</item>"
    "<item>{I2}</item></Implemented>"
    "<Vendor>ACME</Vendor>"
    "<Aliases xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[1]\"><item>Dim</item></Aliases>"
    "<LibraryID>{L1}</LibraryID>";

// Builds a GetInstance answer whose ModuleInfo is either written in place or referred to by href.
// The xsi:type attribute goes on the element that holds the fields, and an empty moduleInfoType
// leaves the attribute out altogether instead of writing an empty one.
std::string instanceResponse(std::string_view moduleInfoType, bool inlineModuleInfo = false) {
  const std::string typeAttr =
      moduleInfoType.empty() ? std::string() : " xsi:type=\"" + std::string(moduleInfoType) + "\"";
  std::string instance =
      "<NS2:TZELInstance id=\"1\" xsi:type=\"NS2:TZELInstance\">"
      "<InstanceID>40001</InstanceID><ParentID>3</ParentID><NeedParent>true</NeedParent>"
      "<ChildrenIDs xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:unsignedShort[2]\">"
      "<item>8</item><item>9</item></ChildrenIDs>"
      "<InstanceStatus>-102</InstanceStatus>"
      "<LastChange xsi:type=\"xsd:dateTime\">2024-05-06T07:08:09.010+02:00</LastChange>";
  std::string extra;
  if (inlineModuleInfo) {
    instance += "<ModuleInfo" + typeAttr + ">" + std::string(kNineFields) + "</ModuleInfo>";
  } else {
    // The reference itself carries no type, so the reader has to follow it to id 2 before it can
    // choose a record.
    instance += "<ModuleInfo href=\"#2\"/>";
    // The element is called Info, which is not the name of a module record, so the element name
    // gives no hint and the choice rests on xsi:type.
    extra = "<NS2:Info id=\"2\"" + typeAttr + ">" + std::string(kNineFields) + "</NS2:Info>";
  }
  instance += "</NS2:TZELInstance>";
  // The instance and, if present, the separate module record become siblings after the response
  // element; the return value points to the first by its id.
  return envelope("urn:UZELTypes-IZELInstanceManager", "<return href=\"#1\"/>", instance + extra);
}

// One way the kernel may present ModuleInfo, with the record that the read must yield for it.
struct ModuleInfoCase {
  // Also serves as the suffix of the generated test name, so it must be unique among the cases and
  // contain just letters, digits or underscores, as GoogleTest requires.
  std::string_view label;
  std::string_view type;  // the xsi:type of the ModuleInfo element, "" for none
  bool inlineRecord;
  // True if the result must be the instance manager's extended record, false if it must be exactly
  // the basic one.
  bool extended;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in failure
// messages instead of a dump of the struct's bytes.
void PrintTo(const ModuleInfoCase& c, std::ostream* os) { *os << c.label; }

class InstanceModuleInfo : public ::testing::TestWithParam<ModuleInfoCase> {};

// The instance's own fields and the three basic module fields must come out the same in every
// case; the cases differ in the dynamic type of the object behind ModuleInfo, and so in whether
// the six further fields can be checked.
TEST_P(InstanceModuleInfo, FollowsTheTypeTheKernelGivesIt) {
  const ModuleInfoCase& c = GetParam();
  const auto instance = readResult<std::unique_ptr<TZELInstance>>(IZELInstanceManager::Service(), "GetInstance",
                                                                  instanceResponse(c.type, c.inlineRecord));
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->InstanceID, 40001);
  EXPECT_EQ(instance->ParentID, 3);
  EXPECT_TRUE(instance->NeedParent);
  EXPECT_EQ(instance->ChildrenIDs, (TInstanceIDs{8, 9}));
  EXPECT_EQ(instance->InstanceStatus, -102);
  ASSERT_TRUE(instance->LastChange.has_value());
  // The text comes back as sent, with its milliseconds and its +02:00 offset, and not converted to
  // UTC.
  EXPECT_EQ(instance->LastChange->text(), "2024-05-06T07:08:09.010+02:00");

  ASSERT_NE(instance->ModuleInfo, nullptr);
  const TZELBasicModuleInformation& basic = *instance->ModuleInfo;
  EXPECT_EQ(basic.ModuleID, "{A1}");
  EXPECT_EQ(basic.ModuleName, "Dimmer");
  EXPECT_EQ(basic.ModuleType, mtDevice);
  // ModuleInfo is declared as a pointer to the basic record, so the cast is what reveals which
  // record the reader created.
  const auto* extended = dynamic_cast<const UZELInstanceManager::TZELModuleInformation*>(&basic);
  if (!c.extended) {
    EXPECT_EQ(extended, nullptr);
    // A failed cast would also be satisfied by some other derived class. Because the reference is
    // to a polymorphic type, typeid gives the dynamic type and pins it to the basic record itself.
    EXPECT_EQ(typeid(basic), typeid(TZELBasicModuleInformation));
    return;
  }
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(extended->ParentRequirements, (TStringArray{"{P1}"}));
  EXPECT_TRUE(extended->ChildRequirements.empty());
  EXPECT_EQ(extended->Implemented, (TStringArray{"{I1}", "{I2}"}));
  EXPECT_EQ(extended->Vendor, "ACME");
  EXPECT_EQ(extended->Aliases, (TStringArray{"Dim"}));
  EXPECT_EQ(extended->LibraryID, "{L1}");
}

// The extended record is expected when the type name resolves to it in the NS2 namespace, whether
// in place or by reference. Each of the other cases falls back to the basic record: the basic type
// itself, no type, a record that is not a module record, the right local name under NS3, which is
// bound to another namespace, and a name with no record behind it.
INSTANTIATE_TEST_SUITE_P(Types, InstanceModuleInfo,
                         ::testing::Values(ModuleInfoCase{"Extended", "NS2:TZELModuleInformation", false, true},
                                           ModuleInfoCase{"ExtendedInline", "NS2:TZELModuleInformation", true, true},
                                           ModuleInfoCase{"Basic", "NS2:TZELBasicModuleInformation", false, false},
                                           ModuleInfoCase{"Untyped", "", false, false},
                                           ModuleInfoCase{"UntypedInline", "", true, false},
                                           ModuleInfoCase{"Unrelated", "NS2:TZELInstance", false, false},
                                           ModuleInfoCase{"OtherNamespace", "NS3:TZELModuleInformation", false, false},
                                           ModuleInfoCase{"Unregistered", "NS2:TZELNoSuchRecord", false, false}),
                         [](const ::testing::TestParamInfo<ModuleInfoCase>& p) { return std::string(p.param.label); });

// Covers two forms of absence: LastChange is present but marked nil, while ModuleInfo and
// ChildrenIDs are left out. The optional ends up without a value, the pointer null and the list
// empty, and none of this stops the read.
TEST(InstanceRecord, WithoutLastChangeOrModuleInfoReadsAsAbsent) {
  const std::string body =
      envelope("urn:UZELTypes-IZELInstanceManager", "<return href=\"#1\"/>",
               "<NS2:TZELInstance id=\"1\" xsi:type=\"NS2:TZELInstance\"><InstanceID>5</InstanceID>"
               "<LastChange xsi:nil=\"true\"/></NS2:TZELInstance>");
  const auto instance = readResult<std::unique_ptr<TZELInstance>>(IZELInstanceManager::Service(), "GetInstance", body);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->InstanceID, 5);
  EXPECT_FALSE(instance->LastChange.has_value());
  EXPECT_EQ(instance->ModuleInfo, nullptr);
  EXPECT_TRUE(instance->ChildrenIDs.empty());
}

// The loader's record has the same wire name, NS2:TZELModuleInformation, as the one the instance
// manager's tests read, yet here it must become the UZELModuleLoader class. The wire name alone
// cannot tell the two apart, so the service being read has to matter.
TEST(ModuleLoaderRecord, GetModuleYieldsTheLoadersRecordUnderTheSharedName) {
  const std::string record = "<NS2:TZELModuleInformation id=\"1\" xsi:type=\"NS2:TZELModuleInformation\">" +
                             std::string(kNineFields) + "</NS2:TZELModuleInformation>";
  const auto module = readResult<std::unique_ptr<UZELModuleLoader::TZELModuleInformation>>(
      IZELModuleLoader::Service(), "GetModule",
      envelope("urn:UZELTypes-IZELModuleLoader", "<return href=\"#1\"/>", record));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->ModuleID, "{A1}");
  EXPECT_EQ(module->ModuleName, "Dimmer");
  EXPECT_EQ(module->ModuleType, mtDevice);
  EXPECT_EQ(module->ParentRequirements, (TStringArray{"{P1}"}));
  EXPECT_TRUE(module->ChildRequirements.empty());
  EXPECT_EQ(module->Implemented, (TStringArray{"{I1}", "{I2}"}));
  EXPECT_EQ(module->Vendor, "ACME");
  EXPECT_EQ(module->Aliases, (TStringArray{"Dim"}));
  EXPECT_EQ(module->LibraryID, "{L1}");

  // The array stands directly in the response, with one item given by reference and one marked
  // nil.
  const std::string list =
      "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TZELModuleInformation[2]\">"
      "<item href=\"#1\"/><item xsi:nil=\"true\"/></return>";
  const auto modules = readResult<TZELModuleInformations>(IZELModuleLoader::Service(), "GetModules",
                                                          envelope("urn:UZELTypes-IZELModuleLoader", list, record));
  // A nil item keeps its place as a null pointer instead of being dropped, so the size matches the
  // two items sent and later indexes do not shift. Code that walks such a list must allow for null
  // entries.
  ASSERT_EQ(modules.size(), 2U);
  ASSERT_NE(modules[0], nullptr);
  EXPECT_EQ(modules[0]->LibraryID, "{L1}");
  EXPECT_EQ(modules[1], nullptr);
}

TEST(RenamedFields, AreReadFromTheirWireNames) {
  // A stray element under the declared name is no field and is ignored.
  const auto library = readResult<std::unique_ptr<TZELLibraryInformation>>(
      IZELModuleLoader::Service(), "GetLibrary",
      envelope("urn:UZELTypes-IZELModuleLoader", "<return href=\"#1\"/>",
               "<NS2:TZELLibraryInformation id=\"1\" xsi:type=\"NS2:TZELLibraryInformation\">"
               "<LibraryID>{L1}</LibraryID><Author>Ann</Author><URL>http://x/</URL><Name_>wrong</Name_>"
               "<Name>Lights</Name><Version>65535</Version><Build>-1</Build></NS2:TZELLibraryInformation>"));
  ASSERT_NE(library, nullptr);
  // The stray Name_ element comes before Name and holds "wrong", so this would fail if the reader
  // matched on the C++ member name.
  EXPECT_EQ(library->Name_, "Lights");
  EXPECT_EQ(library->URL, "http://x/");
  EXPECT_EQ(library->Version, 65535);
  // The answer carries -1, and the low 16 bits of that are 65535, the same value that Version
  // receives when it is sent as 65535. Signed and unsigned spellings of the field thus read alike.
  EXPECT_EQ(library->Build, 65535);
  EXPECT_FALSE(library->Date.has_value());

  // The timer has the same renamed field as the library, and adds a boolean sent as 1 instead of
  // true and a LastRun that is missing while NextRun is given.
  const auto timer = readResult<std::unique_ptr<TZELTimer>>(
      IZELTimerPool::Service(), "GetTimer",
      envelope("urn:UZELTypes-IZELTimerPool", "<return href=\"#1\"/>",
               "<NS2:TZELTimer id=\"1\" xsi:type=\"NS2:TZELTimer\"><TimerID>4</TimerID><InstanceID>12345</InstanceID>"
               "<Name>Poll</Name><Interval>1000</Interval><NextRun>2024-01-01T00:00:00Z</NextRun>"
               "<Running>1</Running></NS2:TZELTimer>"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Name_, "Poll");
  EXPECT_EQ(timer->InstanceID, 12345);
  EXPECT_EQ(timer->Interval, 1000);
  EXPECT_FALSE(timer->LastRun.has_value());
  ASSERT_TRUE(timer->NextRun.has_value());
  EXPECT_EQ(timer->NextRun->text(), "2024-01-01T00:00:00Z");
  EXPECT_TRUE(timer->Running);
}

// Three messages vary the Data element: xsd:int gives a 32-bit integer, no type gives a string,
// and xsd:double gives a double. They are reached through references from an array, so the order
// of the items decides their index.
TEST(MessageRecords, TakeMessageFromItsWireNameAndDataByItsType) {
  const auto messages = readResult<TZELMessages>(
      IZELSOAPServer::Service(), "GetSessionMessages",
      envelope("urn:UZELTypes-IZELSOAPServer",
               "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TZELMessage[3]\">"
               "<item href=\"#1\"/><item href=\"#2\"/><item href=\"#3\"/></return>",
               "<NS2:TZELMessage id=\"1\" xsi:type=\"NS2:TZELMessage\"><TimeStamp>2024-03-01T10:00:00.000Z"
               "</TimeStamp><SenderID>40000</SenderID><Message>10503</Message>"
               "<Data xsi:type=\"xsd:int\">-7</Data></NS2:TZELMessage>"
               "<NS2:TZELMessage id=\"2\" xsi:type=\"NS2:TZELMessage\"><Message_>1</Message_>"
               "<Data>text</Data></NS2:TZELMessage>"
               "<NS2:TZELMessage id=\"3\" xsi:type=\"NS2:TZELMessage\"><Data xsi:type=\"xsd:double\">2.5</Data>"
               "</NS2:TZELMessage>"));
  ASSERT_EQ(messages.size(), 3U);
  EXPECT_TRUE(messages[0]->TimeStamp.has_value());
  EXPECT_EQ(messages[0]->SenderID, 40000);
  EXPECT_EQ(messages[0]->Message_, 10503);
  EXPECT_EQ(messages[0]->Data, zel::Variant(std::int32_t{-7}));
  EXPECT_FALSE(messages[1]->TimeStamp.has_value());
  // The second message has just a Message_ element, which is the declared name and not the wire
  // name, so the field keeps its default of 0 and the 1 is ignored.
  EXPECT_EQ(messages[1]->Message_, 0);
  EXPECT_EQ(messages[1]->Data, zel::Variant(std::string("text")));
  EXPECT_EQ(messages[2]->Data, zel::Variant(2.5));

  // An array of size zero, written as an empty element, must give an empty list and not an error.
  const auto none = readResult<TZELMessages>(
      IZELSOAPServer::Service(), "GetSessionMessages",
      envelope("urn:UZELTypes-IZELSOAPServer",
               "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TZELMessage[0]\"/>"));
  EXPECT_TRUE(none.empty());
}

// The references are nested: the status variable points to its profile, and the profile's array
// points to two named values. Each sits as a separate element in the Body, so the reader has to
// resolve references inside records that were themselves reached by reference.
TEST(StatusVariableRecord, CarriesItsProfileWithNamedValues) {
  const auto status = readResult<std::unique_ptr<TZELStatusVariable>>(
      IZELModule::Service(), "GetStatusVariable",
      envelope("urn:UZELTypes-IZELModule", "<return href=\"#1\"/>",
               "<NS2:TZELStatusVariable id=\"1\" xsi:type=\"NS2:TZELStatusVariable\">"
               "<VariableIdent>STATE</VariableIdent><VariableName>State</VariableName>"
               "<VariableType>vtInteger</VariableType><VariableProfile href=\"#2\"/>"
               "<VariableID>12345</VariableID><VariableHasAction>true</VariableHasAction>"
               "</NS2:TZELStatusVariable>"
               "<NS2:TZELVarProfile id=\"2\" xsi:type=\"NS2:TZELVarProfile\"><ProfileName>~Switch</ProfileName>"
               "<NamedValues xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TZELNamedValue[2]\">"
               "<item href=\"#3\"/><item href=\"#4\"/></NamedValues></NS2:TZELVarProfile>"
               "<NS2:TZELNamedValue id=\"3\" xsi:type=\"NS2:TZELNamedValue\"><Value>0</Value><Name>Off</Name>"
               "</NS2:TZELNamedValue>"
               "<NS2:TZELNamedValue id=\"4\" xsi:type=\"NS2:TZELNamedValue\"><Value>1</Value><Name>On</Name>"
               "</NS2:TZELNamedValue>"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->VariableIdent, "STATE");
  EXPECT_EQ(status->VariableType, vtInteger);
  EXPECT_EQ(status->VariableID, 12345);
  EXPECT_TRUE(status->VariableHasAction);
  ASSERT_NE(status->VariableProfile, nullptr);
  EXPECT_EQ(status->VariableProfile->ProfileName, "~Switch");
  ASSERT_EQ(status->VariableProfile->NamedValues.size(), 2U);
  // Index 1 is the item with href #4, so this checks the order of the array as well as the Name to
  // Name_ mapping inside a nested record.
  EXPECT_EQ(status->VariableProfile->NamedValues[1]->Value, 1);
  EXPECT_EQ(status->VariableProfile->NamedValues[1]->Name_, "On");

  // With no VariableProfile element the pointer stays null, so users of the record must test it
  // before they reach for the profile.
  const auto bare = readResult<std::unique_ptr<TZELStatusVariable>>(
      IZELModule::Service(), "GetStatusVariable",
      envelope("urn:UZELTypes-IZELModule", "<return href=\"#1\"/>",
               "<NS2:TZELStatusVariable id=\"1\" xsi:type=\"NS2:TZELStatusVariable\"><VariableIdent>X</VariableIdent>"
               "</NS2:TZELStatusVariable>"));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->VariableProfile, nullptr);
}

// ParentID and ObjectID are sent as 1 and 2, in that order. As the values differ, swapping the two
// fields in the record's description would show up here.
TEST(ObjectRecord, ReadsParentBeforeObjectAndAnEmptyChildList) {
  const auto object = readResult<std::unique_ptr<TZELObject>>(
      IZELObjectManager::Service(), "GetObject",
      envelope("urn:UZELTypes-IZELObjectManager", "<return href=\"#1\"/>",
               "<NS2:TZELObject id=\"1\" xsi:type=\"NS2:TZELObject\"><ParentID>1</ParentID><ObjectID>2</ObjectID>"
               "<ObjectName>Kitchen</ObjectName><ObjectType>otMedia</ObjectType><ObjectPosition>65535</ObjectPosition>"
               "<ObjectFlag>-1</ObjectFlag><HasChildren>false</HasChildren>"
               "<ChildrenIDs xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:unsignedShort[0]\"/>"
               "</NS2:TZELObject>"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ParentID, 1);
  EXPECT_EQ(object->ObjectID, 2);
  EXPECT_EQ(object->ObjectName, "Kitchen");
  EXPECT_EQ(object->ObjectType, otMedia);
  EXPECT_EQ(object->ObjectPosition, 65535);
  EXPECT_EQ(object->ObjectFlag, 4294967295U);  // the low 32 bits of -1
  EXPECT_TRUE(object->ChildrenIDs.empty());
}

// TriggerValue takes its kind from xsi:type, here a double. Two date-times are left out and
// NextRun is marked nil, and both forms must read as having no value.
TEST(EventRecord, HoldsItsTriggerValueByTypeAndAbsentDateTimes) {
  const auto event = readResult<std::unique_ptr<TZELEvent>>(
      IZELEventManager::Service(), "GetEvent",
      envelope("urn:UZELTypes-IZELEventManager", "<return href=\"#1\"/>",
               "<NS2:TZELEvent id=\"1\" xsi:type=\"NS2:TZELEvent\"><EventID>9</EventID><EventType>etCyclic</EventType>"
               "<TriggerType>evtOnLimitDrop</TriggerType><TriggerValue xsi:type=\"xsd:double\">21.5</TriggerValue>"
               "<CyclicDateType>cdtWeek</CyclicDateType><CyclicDateFrom>2024-01-01T00:00:00Z</CyclicDateFrom>"
               "<CyclicDateDayValue>3</CyclicDateDayValue><CyclicTimeType>cttHour</CyclicTimeType>"
               "<EventScript>777</EventScript><NextRun xsi:nil=\"true\"/></NS2:TZELEvent>"));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->EventType, etCyclic);
  EXPECT_EQ(event->TriggerType, evtOnLimitDrop);
  EXPECT_EQ(event->TriggerValue, zel::Variant(21.5));
  EXPECT_EQ(event->CyclicDateType, cdtWeek);
  EXPECT_TRUE(event->CyclicDateFrom.has_value());
  EXPECT_FALSE(event->CyclicDateTo.has_value());
  EXPECT_EQ(event->CyclicDateDayValue, 3);
  EXPECT_EQ(event->CyclicTimeType, cttHour);
  EXPECT_EQ(event->EventScript, 777);
  EXPECT_FALSE(event->LastRun.has_value());
  EXPECT_FALSE(event->NextRun.has_value());
}

// The kernel's side of GetInstance: the record behind ModuleInfo is written as what it is.
struct WrittenModuleInfo {
  // The qualified type name as written, prefix included, for example zel:TZELModuleInformation.
  std::string type;
  // Names of the record's child elements in document order, so a comparison checks order as well
  // as presence.
  std::vector<std::string> fields;
};

// Takes ownership of the record, puts it into an otherwise default instance, writes that as a
// GetInstance answer and parses the XML again to see what went out. The writer is given a pointer
// to the owning unique_ptr, the same shape that readResponse fills.
WrittenModuleInfo writeInstance(std::unique_ptr<TZELBasicModuleInformation> info) {
  auto instance = std::make_unique<TZELInstance>();
  instance->ModuleInfo = std::move(info);
  const zel::ServiceInfo& service = IZELInstanceManager::Service();
  const std::string xml = zel::writeResponse(service, *service.find("GetInstance"), &instance, {});
  const apitest::Request response(xml);
  EXPECT_TRUE(response.ok());
  for (const pugi::xml_node record : apitest::elements(response.body())) {
    const pugi::xml_node moduleInfo = record.child("ModuleInfo");
    // The elements of the Body include the response element as well as the records, so those
    // without a ModuleInfo child are passed over.
    if (!moduleInfo) continue;
    // The fields are listed from the element the reference leads to, since a ModuleInfo that is a
    // bare href has no children of its own.
    const pugi::xml_node target = response.deref(moduleInfo);
    WrittenModuleInfo out{response.typeOf(moduleInfo), {}};
    for (const pugi::xml_node f : apitest::elements(target)) out.fields.emplace_back(f.name());
    return out;
  }
  // This records a failure without leaving the function, so an empty result is returned and the
  // callers' comparisons fail too. The XML is included to show what was written.
  ADD_FAILURE() << "no ModuleInfo in " << xml;
  return {};
}

// The static type of ModuleInfo is the basic record in both halves, so the type name and field
// list must come from the object's dynamic type.
TEST(InstanceRecord, WritesTheModuleRecordItHolds) {
  auto extended = std::make_unique<UZELInstanceManager::TZELModuleInformation>();
  extended->Vendor = "ACME";
  const WrittenModuleInfo asExtended = writeInstance(std::move(extended));
  EXPECT_EQ(asExtended.type, "zel:TZELModuleInformation");
  // Just Vendor was set, yet nine elements are expected: empty strings and empty arrays are still
  // written. The basic record's three fields come first, followed by those the extended record
  // adds.
  EXPECT_EQ(asExtended.fields,
            (std::vector<std::string>{"ModuleID", "ModuleName", "ModuleType", "ParentRequirements", "ChildRequirements",
                                      "Implemented", "Vendor", "Aliases", "LibraryID"}));

  const WrittenModuleInfo asBasic = writeInstance(std::make_unique<TZELBasicModuleInformation>());
  EXPECT_EQ(asBasic.type, "zel:TZELBasicModuleInformation");
  EXPECT_EQ(asBasic.fields, (std::vector<std::string>{"ModuleID", "ModuleName", "ModuleType"}));
}

// Feeds the writer's own output to the reader, so the two must agree on type names, references and
// arrays. A record cut down to its basic part on either side would fail the cast below.
TEST(InstanceRecord, ExtendedModuleRecordSurvivesAWriteAndARead) {
  auto instance = std::make_unique<TZELInstance>();
  instance->InstanceID = 31337;
  auto info = std::make_unique<UZELInstanceManager::TZELModuleInformation>();
  info->ModuleType = mtConfigurator;
  info->Aliases = {"a", "b"};
  instance->ModuleInfo = std::move(info);
  const zel::ServiceInfo& service = IZELInstanceManager::Service();
  const zel::OperationInfo& op = *service.find("GetInstance");
  std::string xml = zel::writeResponse(service, op, &instance, {});

  std::unique_ptr<TZELInstance> back;
  // Reading the answer needs an argument for the operation's parameter as well; its value plays no
  // part in the checks.
  zel::AnyValue id(op.params[0].type());
  const zel::Argument args[] = {{id.slot(), nullptr}};
  std::vector<zel::ReceivedHeader> headers;
  zel::readResponse(xml, zel::serviceCatalogue(), service, op, &back, args, headers);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->InstanceID, 31337);
  // The cast gives null both for a missing ModuleInfo and for a basic record, so the single
  // assertion after it covers both outcomes.
  const auto* again = dynamic_cast<const UZELInstanceManager::TZELModuleInformation*>(back->ModuleInfo.get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ModuleType, mtConfigurator);
  EXPECT_EQ(again->Aliases, (TStringArray{"a", "b"}));
}

// Renamed record fields go out under their wire names.
TEST(RenamedFields, AreWrittenUnderTheirWireNames) {
  // One renamed field in one operation's answer. The operations return different types, so each
  // case hides its own result behind a function that yields finished XML, and the loop can treat
  // them alike.
  struct Case {
    const zel::ServiceInfo* service;
    std::string_view operation;
    std::function<std::string(const zel::ServiceInfo&, const zel::OperationInfo&)> write;
    // Element name that must appear in the record, next to the C++ member name below that must
    // not.
    std::string_view wire;
    std::string_view declared;
  };
  const std::vector<Case> cases{
      {&IZELTimerPool::Service(), "GetTimer",
       [](const zel::ServiceInfo& s, const zel::OperationInfo& op) {
         auto timer = std::make_unique<TZELTimer>();
         timer->Name_ = "Poll";
         return zel::writeResponse(s, op, &timer, {});
       },
       "Name", "Name_"},
      {&IZELModuleLoader::Service(), "GetLibrary",
       [](const zel::ServiceInfo& s, const zel::OperationInfo& op) {
         auto library = std::make_unique<TZELLibraryInformation>();
         library->Name_ = "Poll";
         return zel::writeResponse(s, op, &library, {});
       },
       "Name", "Name_"},
      {&IZELSOAPServer::Service(), "GetSessionMessages",
       [](const zel::ServiceInfo& s, const zel::OperationInfo& op) {
         // This operation returns a list instead of a single record, so the message is wrapped in
         // one. With one entry the Body still holds a single record, as the count in the loop
         // expects.
         TZELMessages messages;
         messages.push_back(std::make_unique<TZELMessage>());
         messages[0]->Message_ = 42;
         return zel::writeResponse(s, op, &messages, {});
       },
       "Message", "Message_"},
  };
  for (const Case& c : cases) {
    // Adds the operation's name to a failure, as the assertions below are shared by the cases.
    SCOPED_TRACE(std::string(c.operation));
    const std::string xml = c.write(*c.service, *c.service->find(c.operation));
    const apitest::Request response(xml);
    ASSERT_TRUE(response.ok());
    const auto records = apitest::elements(response.body());
    ASSERT_EQ(records.size(), 2U);  // the response element, then the one record
    // Both checks are needed: the first shows that the field went out under its wire name, the
    // second that it was not also written under the declared one. The std::string copy supplies
    // the terminating null that a string_view does not promise.
    EXPECT_TRUE(records[1].child(std::string(c.wire).c_str()));
    EXPECT_FALSE(records[1].child(std::string(c.declared).c_str()));
  }
}

}  // namespace
