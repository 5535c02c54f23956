// A record field typed by the response: a registered type derived from the declared one is
// read as that type, anything else as the declared type.
#include "ClientTestSupport.h"

#include "api/Registry.h"
#include "api/UZELInstanceManager.h"
#include "client/soap/SoapReader.h"
#include "client/soap/SoapWriter.h"

namespace {

// A service of the test's own that takes an instance record.
class ITestInstances {
 public:
  virtual ~ITestInstances() = default;
  virtual void Put(const TZELInstance* Instance) = 0;
  static const zel::ServiceInfo& Service();
};

// The operation as it is described for the wire: the member function, the operation's name and the
// name of its one parameter. The writing test looks it up as "Put".
constexpr zel::Op<&ITestInstances::Put> kPut{"Put", {"Instance"}};

}  // namespace

// The specialisation has to come before Service() uses operations<ITestInstances>(), and outside
// the unnamed namespace, since it belongs to a template of zel.
template <>
struct zel::OperationsOf<ITestInstances> : zel::OperationList<kPut> {};

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const zel::ServiceInfo& ITestInstances::Service() {
  static const zel::ServiceInfo svc = zel::ServiceBuilder("ITestInstances").operations<ITestInstances>().build();
  return svc;
}

namespace zeltest {
namespace {

// Reads a GetInstance answer straight from a string, without a connection. The result is a
// reference to record 1, and the caller's ModuleInfo element is placed inside that record.
std::unique_ptr<TZELInstance> readInstance(const std::string& moduleInfo) {
  const auto& svc = IZELInstanceManager::Service();
  std::string body =
      soapResponse("GetInstanceResponse", "<return href=\"#1\"/>", "urn:UZELTypes-IZELInstanceManager",
                   "<NS2:TZELInstance id=\"1\"><InstanceID>12</InstanceID>" + moduleInfo + "</NS2:TZELInstance>");
  std::unique_ptr<TZELInstance> result;
  std::vector<zel::ReceivedHeader> headers;
  zel::readResponse(body, zel::serviceCatalogue(), svc, *svc.find("GetInstance"), &result, {}, headers);
  return result;
}

TEST(DerivedRecord, TypeByRegistration) {
  // Every case gets the same fields, including Vendor and Implemented, so a fallback to the
  // declared type must also cope with elements checked only on the derived one.
  const std::string fields =
      "<ModuleID>{ABC}</ModuleID><ModuleName>Dimmer</ModuleName><ModuleType>mtDevice</ModuleType>"
      "<Vendor>ACME</Vendor><Implemented><item>a</item><item>b</item></Implemented>";
  struct Case {
    const char* name;
    std::string typeAttribute;
    bool derived;
  };
  // The second and fifth cases belong together: another prefix bound to the same namespace still
  // names the registered type, while the same local name in another namespace does not.
  const Case cases[] = {
      {"registered and derived", " xsi:type=\"NS2:TZELModuleInformation\"", true},
      {"derived under another prefix", " xmlns:t=\"urn:UZELTypes\" xsi:type=\"t:TZELModuleInformation\"", true},
      {"registered but unrelated", " xsi:type=\"NS2:TZELVarProfile\"", false},
      {"not registered", " xsi:type=\"NS2:TZELSomethingElse\"", false},
      {"derived name in another namespace", " xmlns:o=\"urn:other\" xsi:type=\"o:TZELModuleInformation\"", false},
      {"declared type", " xsi:type=\"NS2:TZELBasicModuleInformation\"", false},
      {"no type", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto instance = readInstance("<ModuleInfo" + c.typeAttribute + ">" + fields + "</ModuleInfo>");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->InstanceID, 12);
    ASSERT_NE(instance->ModuleInfo, nullptr);
    EXPECT_EQ(instance->ModuleInfo->ModuleID, "{ABC}");
    EXPECT_EQ(instance->ModuleInfo->ModuleName, "Dimmer");
    EXPECT_EQ(instance->ModuleInfo->ModuleType, mtDevice);
    // The field's static type is the same in all cases, so only the cast shows which type the
    // reader created.
    const auto* extended = dynamic_cast<const TZELModuleInformation*>(instance->ModuleInfo.get());
    EXPECT_EQ(extended != nullptr, c.derived);
    if (extended != nullptr) {
      EXPECT_EQ(extended->Vendor, "ACME");
      EXPECT_EQ(extended->Implemented, (TStringArray{"a", "b"}));
    }
  }
}

TEST(DerivedRecord, WrittenAsItsOwnType) {
  const zel::ServiceInfo& svc = ITestInstances::Service();
  TZELInstance instance;
  // The field takes ownership of a derived object, so the writer has to go by the object's own
  // type rather than the field's.
  auto info = std::make_unique<TZELModuleInformation>();
  info->ModuleID = "{X}";
  info->Vendor = "ACME";
  instance.ModuleInfo = std::move(info);
  const zel::Argument args[] = {{nullptr, &instance}};
  SoapView v(zel::writeRequest(svc, *svc.find("Put"), args));
  ASSERT_TRUE(v.ok());
  const auto refs = v.references();
  // Two records are expected, the instance first and its module information second; the checks
  // below rely on that order.
  ASSERT_EQ(refs.size(), 2u);
  const QName extended{"urn:UZELTypes", "TZELModuleInformation"};
  EXPECT_EQ(nameOf(refs[1]), extended);
  EXPECT_EQ(xsiType(refs[1]), extended);
  EXPECT_EQ(text(refs[1].child("Vendor")), "ACME");
  EXPECT_EQ(text(refs[1].child("ModuleID")), "{X}");
  // The field itself holds only a reference, which must lead to the second record.
  EXPECT_EQ(v.deref(refs[0].child("ModuleInfo")), refs[1]);
}

}  // namespace
}  // namespace zeltest
