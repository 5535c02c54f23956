// The simulator's object tree, events, media and timers, driven in this process: the
// simulator's state answers the HTTP requests of a test kernel, and the services' own typed
// interfaces call it, so what is checked is what a client sees.
#include "ExpectError.h"
#include "TestKernel.h"

#include "api/UZELEventManager.h"
#include "api/UZELMediaManager.h"
#include "api/UZELObjectManager.h"
#include "api/UZELScriptManager.h"
#include "api/UZELTimerPool.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "kernel/UZELKernel.h"
#include "tools/sim/KernelSim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using zeltest::expectError;
using ID = std::uint16_t;

// The tree is House (100) over Ground floor (101) and Plan (40001), with 12345, 23457 and 30000
// under 101; the other five objects sit at the top. The tests below spell out these IDs, names and
// parents, so a changed entry breaks expectations in many of them. A parent must stand before its
// children, and 10000 and 10001 must stay free, because the creation tests expect those as the
// first IDs handed out.
constexpr const char* kObjectsData = R"({
  "categories": [{"id": 100, "name": "House"}, {"id": 101, "name": "Ground floor", "parent": 100},
                 {"id": 102, "name": "Empty"}],
  "variables": [{"id": 12345, "name": "Kitchen", "type": "vtBoolean", "parent": 101},
                {"id": 12346, "name": "Counter", "type": "vtInteger"}],
  "scripts": [{"id": 23456, "name": "Hello", "file": "Hello.php"}, {"id": 23457, "name": "Lights", "parent": 101}],
  "events": [
    {"id": 30000, "name": "Kitchen on", "parent": 101, "EventType": "etTrigger", "EventActive": true,
     "TriggerType": "evtOnValue", "TriggerVariable": 12345, "TriggerValue": true, "EventScript": 23457},
    {"id": 30001, "name": "Nightly", "EventType": "etCyclic", "CyclicDateType": "cdtWeek", "CyclicDateValue": 2,
     "CyclicDateFrom": "2024-01-01T00:00:00.000Z", "EventScript": 23456, "LastRun": "2024-03-01T22:00:00.000Z"}
  ],
  "media": [
    {"id": 40000, "name": "Bell", "MediaType": "mtSound", "MediaFile": "bell.wav", "MediaSize": 1200},
    {"id": 40001, "name": "Plan", "parent": 100, "MediaType": "mtImage", "MediaFile": "plan.png",
     "MediaCRC": "0A1B", "IsAvailable": true, "info": "drawn 2023", "position": 3, "persistent": false}
  ],
  "timers": [{"id": 7, "InstanceID": 50, "Name": "Poll", "Interval": 60, "Running": true,
              "LastRun": "2024-01-01T00:00:00.000Z"},
             {"id": 3, "Name": "Idle"}]
})";

// The simulator's state behind a test kernel in this process.
class InProcessKernel {
 public:
  // The fallback handler hands the method, target, body and SOAPAction header of a request to the
  // simulator and wraps its answer as an HTTP reply. It captures this, so the object must stay at
  // one address while the server lives; the fixture holds it through a unique_ptr for that. Any
  // status but 200 gets the reason phrase "Internal Server Error".
  explicit InProcessKernel(const zel::Json& data) : sim_(data) {
    http_.setFallback([this](const zeltest::Request& r) {
      const zel::sim::HttpReply reply = sim_.handle(r.method, r.target, r.body, r.header("SOAPAction"));
      return zeltest::Reply::http(reply.status, reply.status == 200 ? "OK" : "Internal Server Error", reply.body)
          .contentType(reply.contentType);
    });
  }
  [[nodiscard]] std::uint16_t port() const { return http_.port(); }

 private:
  // Declared before http_, so it is built first and destroyed last: the handler inside http_
  // refers to it and must not outlive it.
  zel::sim::KernelSim sim_;
  zeltest::TestKernel http_;
};

// The interface type and the service name are given separately and nothing here ties them
// together, so a caller must pass the name that belongs to I.
template <class I>
std::shared_ptr<I> bind(const char* name) {
  return I::Bind(zel::CreateServiceProxy(name));
}

// GoogleTest builds a new fixture for each test, so IDs created or names changed in one test do
// not reach the next. Host and Port are shared by the whole process and are overwritten by every
// start, so two of these fixtures cannot be in use side by side.
class SimObjects : public ::testing::Test {
 protected:
  // Some tests call this again inside a loop to get back to the untouched data. Every proxy is
  // then bound anew, so a reference to an earlier one must not be kept across the call.
  void SetUp() override { start(zel::Json::parse(kObjectsData)); }

  // The order matters: the port is known only once the kernel exists, and Host and Port are set
  // before the proxies are created. The new kernel is complete before the old one is released, so
  // if the data is refused with an exception, kernel_ still holds the previous one.
  void start(const zel::Json& data) {
    kernel_ = std::make_unique<InProcessKernel>(data);
    zel::Host = "127.0.0.1";
    zel::Port = kernel_->port();
    objects_ = bind<IZELObjectManager>("IZELObjectManager");
    vars_ = bind<IZELVariableManager>("IZELVariableManager");
    scripts_ = bind<IZELScriptManager>("IZELScriptManager");
    events_ = bind<IZELEventManager>("IZELEventManager");
    media_ = bind<IZELMediaManager>("IZELMediaManager");
    timers_ = bind<IZELTimerPool>("IZELTimerPool");
  }

  // The kernel's fault for the call, which must be a refusal of the server's.
  std::string faultOf(const std::function<void()>& call) {
    // The fault code is checked with EXPECT, not ASSERT, so a wrong code is reported and the
    // message is still returned for the caller to compare.
    const zel::FaultError f = expectError<zel::FaultError>(call);
    EXPECT_EQ(f.faultCode(), "SOAP-ENV:Server") << f.what();
    return f.what();
  }

  // As the first member it is destroyed last, after the fixture has let go of its proxies.
  std::unique_ptr<InProcessKernel> kernel_;
  std::shared_ptr<IZELObjectManager> objects_;
  std::shared_ptr<IZELVariableManager> vars_;
  std::shared_ptr<IZELScriptManager> scripts_;
  std::shared_ptr<IZELEventManager> events_;
  std::shared_ptr<IZELMediaManager> media_;
  std::shared_ptr<IZELTimerPool> timers_;
};

// Every setter of the object manager on an object of every type: what it wrote is what
// GetObject and the single getters read back, and nothing else of the entry changes.
TEST_F(SimObjects, ObjectSettersRoundTripOnEveryType) {
  // There is one target for each type of object in the data. Category 102 is left out on purpose,
  // since the SetParent row moves every target under it and an object cannot be put under itself.
  const struct {
    TZELObjectType type;
    ID id;
  } targets[] = {{otCategory, 101}, {otVariable, 12345}, {otScript, 23456}, {otEvent, 30001}, {otMedia, 40000}};
  // Each row pairs a write with the check of what must be read back. The name in what is more than
  // a label: the loop below compares it with fixed strings to decide which field may differ, so a
  // renamed or added row needs the matching condition there. The position 65535 is the largest
  // number that 16 bits hold.
  const struct Setter {
    const char* what;
    std::function<void(IZELObjectManager&, ID)> write;
    std::function<void(IZELObjectManager&, const TZELObject&)> check;
  } setters[] = {
      {"SetName", [](IZELObjectManager& o, ID id) { o.SetName(id, "Name <&> ü"); },
       [](IZELObjectManager& o, const TZELObject& r) {
         // The markup characters and the non-ASCII letter must come through the SOAP request and
         // its reply unchanged, which fails if either direction misses the escaping or the
         // encoding.
         EXPECT_EQ(r.ObjectName, "Name <&> ü");
         EXPECT_EQ(o.GetName(r.ObjectID), "Name <&> ü");
       }},
      {"SetInfo", [](IZELObjectManager& o, ID id) { o.SetInfo(id, "info\nline 2"); },
       [](IZELObjectManager&, const TZELObject& r) { EXPECT_EQ(r.ObjectInfo, "info\nline 2"); }},
      {"SetSummary", [](IZELObjectManager& o, ID id) { o.SetSummary(id, "short"); },
       [](IZELObjectManager&, const TZELObject& r) { EXPECT_EQ(r.ObjectSummary, "short"); }},
      {"SetPosition", [](IZELObjectManager& o, ID id) { o.SetPosition(id, 65535); },
       [](IZELObjectManager&, const TZELObject& r) { EXPECT_EQ(r.ObjectPosition, 65535); }},
      {"SetParent", [](IZELObjectManager& o, ID id) { o.SetParent(id, 102); },
       [](IZELObjectManager& o, const TZELObject& r) {
         EXPECT_EQ(r.ParentID, 102);
         EXPECT_THAT(o.GetChildrenIDs(102), testing::Contains(r.ObjectID));
         // With false as the last argument only a direct parent counts, so this also shows that
         // the object hangs right under 102.
         EXPECT_TRUE(o.IsChild(r.ObjectID, 102, false));
       }},
      {"SetFlag", [](IZELObjectManager& o, ID id) { o.SetFlag(id, 9, true); },
       [](IZELObjectManager& o, const TZELObject& r) {
         // Bit 9 is 512. Comparing the whole word, not just the bit, shows that no other flag was
         // set along with it, and the check of flag 8 guards against an index that is off by one.
         EXPECT_EQ(r.ObjectFlag, 1u << 9);
         EXPECT_TRUE(o.HasFlag(r.ObjectID, 9));
         EXPECT_FALSE(o.HasFlag(r.ObjectID, 8));
       }},
  };
  // Five targets times six setters give 30 runs, each with its own kernel.
  for (const auto& t : targets)
    for (const Setter& s : setters) {
      SCOPED_TRACE(std::string(s.what) + " on #" + std::to_string(t.id));
      SetUp();  // each pair on fresh data
      // Read after SetUp, so the record comes from the same kernel the setter is about to change
      // and differences between before and after are the setter's doing.
      const auto before = objects_->GetObject(t.id);
      EXPECT_EQ(before->ObjectType, t.type);
      s.write(*objects_, t.id);
      const auto after = objects_->GetObject(t.id);
      EXPECT_EQ(after->ObjectID, t.id);
      EXPECT_EQ(after->ObjectType, t.type);
      s.check(*objects_, *after);
      // The fields this setter does not write are as before.
      const std::string w = s.what;
      if (w != "SetName") {
        EXPECT_EQ(after->ObjectName, before->ObjectName);
      }
      if (w != "SetInfo") {
        EXPECT_EQ(after->ObjectInfo, before->ObjectInfo);
      }
      if (w != "SetSummary") {
        EXPECT_EQ(after->ObjectSummary, before->ObjectSummary);
      }
      if (w != "SetPosition") {
        EXPECT_EQ(after->ObjectPosition, before->ObjectPosition);
      }
      if (w != "SetParent") {
        EXPECT_EQ(after->ParentID, before->ParentID);
      }
      if (w != "SetFlag") {
        EXPECT_EQ(after->ObjectFlag, before->ObjectFlag);
      }
      // No row writes this field, so it is compared without a condition.
      EXPECT_EQ(after->IsPersistent, before->IsPersistent);
    }
}

// Flag n is bit n of ObjectFlag; each change touches its own bit only.
TEST_F(SimObjects, FlagsAreTheBitsOfObjectFlag) {
  // The steps run in order on one category and build on each other, so rows cannot be reordered.
  // Flags 0 and 31 give 0x80000001, setting 0 again changes nothing, and 16 adds 0x10000 to make
  // 0x80010001. Clearing 0 and then 31 leaves 0x10000, and clearing 5, which was not set, leaves
  // it so.
  const struct {
    std::uint8_t flag;
    bool value;
    std::uint32_t flags;  // ObjectFlag after the change
  } steps[] = {{0, true, 0x1},         {31, true, 0x80000001}, {0, true, 0x80000001}, {16, true, 0x80010001},
               {0, false, 0x80010000}, {31, false, 0x10000},   {5, false, 0x10000}};
  for (const auto& s : steps) {
    SCOPED_TRACE("flag " + std::to_string(s.flag) + (s.value ? " on" : " off"));
    objects_->SetFlag(100, s.flag, s.value);
    EXPECT_EQ(objects_->GetObject(100)->ObjectFlag, s.flags);
    EXPECT_EQ(objects_->HasFlag(100, s.flag), s.value);
    // The expected value of each flag is taken from the expected word: with 0x80010001 only flags
    // 0, 16 and 31 may read true, so a change that spilled into a neighbouring bit shows up here.
    for (std::uint8_t bit = 0; bit < 32; ++bit) EXPECT_EQ(objects_->HasFlag(100, bit), ((s.flags >> bit) & 1u) != 0);
  }
  // 32 is the first number past the range and 255 the largest the parameter type holds. Both must
  // be refused, not wrapped round to a valid bit.
  for (const std::uint8_t flag : {32, 255}) {
    // std::to_string takes the 8-bit value as an int, so the text holds the number 32 and not the
    // character of that code.
    const std::string message = "flag " + std::to_string(flag) + " is out of range (0 to 31)";
    EXPECT_EQ(faultOf([&] { objects_->SetFlag(100, flag, true); }), message);
    EXPECT_EQ(faultOf([&] { objects_->HasFlag(100, flag); }), message);
  }
  // The refused calls left the word as the last step had set it.
  EXPECT_EQ(objects_->GetObject(100)->ObjectFlag, 0x10000u);
}

// The tree holds the names: a rename shows in every service's lookup by name.
TEST_F(SimObjects, RenameShowsInEveryServicesLookup) {
  // A null byName marks the rows that are looked up only together with a parent, here the event
  // and the category. The parent in each row must agree with the data, since byNameUnder is asked
  // for exactly that one.
  const struct {
    ID id;
    ID parent;
    std::function<ID(const std::string&)> byName;
    std::function<ID(const std::string&, ID)> byNameUnder;
  } cases[] = {
      {12345, 101, [&](const std::string& n) { return vars_->GetVariableID(n); },
       [&](const std::string& n, ID p) { return vars_->GetVariableIDByName(n, p); }},
      {23456, 0, [&](const std::string& n) { return scripts_->GetScriptID(n); },
       [&](const std::string& n, ID p) { return scripts_->GetScriptIDByName(n, p); }},
      {30000, 101, nullptr, [&](const std::string& n, ID p) { return events_->GetEventIDByName(n, p); }},
      {40000, 0, [&](const std::string& n) { return media_->GetMediaID(n); },
       [&](const std::string& n, ID p) { return media_->GetMediaIDByName(n, p); }},
      {101, 100, nullptr, [&](const std::string& n, ID p) { return objects_->GetCategoryIDByName(n, p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The old name has to be fetched before the rename, because the checks below need it to show
    // that it no longer finds anything.
    const std::string old = objects_->GetName(c.id);
    const std::string renamed = "Renamed " + std::to_string(c.id);
    objects_->SetName(c.id, renamed);
    EXPECT_EQ(c.byNameUnder(renamed, c.parent), c.id);
    // Only a part of the message is compared, since the noun before the name differs from service
    // to service and a lookup with a parent adds "under #101" or the like after it.
    EXPECT_THAT(faultOf([&] { c.byNameUnder(old, c.parent); }), HasSubstr("'" + old + "' not found"));
    if (c.byName) {
      EXPECT_EQ(c.byName(renamed), c.id);
      EXPECT_THAT(faultOf([&] { c.byName(old); }), HasSubstr("'" + old + "' not found"));
    }
    EXPECT_EQ(objects_->GetObjectIDByName(renamed, c.parent), c.id);
    // The type is read from the object itself, so one line serves rows of all types.
    EXPECT_EQ(objects_->GetObjectIDByNameEx(renamed, c.parent, objects_->GetObject(c.id)->ObjectType), c.id);
  }
}

TEST_F(SimObjects, LookupByNameTellsTypesAndParentsApart) {
  // The new category gets an ID below 12345, which is what makes it the first match when both it
  // and the variable are named "Kitchen" under 101. Two children of one parent may share a name.
  const ID category = objects_->CreateCategory();
  objects_->SetName(category, "Kitchen");
  objects_->SetParent(category, 101);
  // The first by ID of that name; with a type, the one of that type.
  EXPECT_EQ(objects_->GetObjectIDByName("Kitchen", 101), category);
  EXPECT_EQ(objects_->GetObjectIDByNameEx("Kitchen", 101, otVariable), 12345);
  EXPECT_EQ(objects_->GetObjectIDByNameEx("Kitchen", 101, otCategory), category);
  EXPECT_EQ(objects_->GetCategoryIDByName("Kitchen", 101), category);
  EXPECT_EQ(vars_->GetVariableID("Kitchen"), 12345);
  EXPECT_EQ(faultOf([&] { objects_->GetObjectIDByNameEx("Kitchen", 101, otMedia); }),
            "media 'Kitchen' not found under #101");
  // Lookup by name sees direct children only. "Kitchen" lies two levels below 100, by way of 101,
  // and so is not found there.
  EXPECT_EQ(faultOf([&] { objects_->GetObjectIDByName("Kitchen", 100); }), "object 'Kitchen' not found under #100");
}

TEST_F(SimObjects, SetParentRefusesACycleAndAMissingParent) {
  // The first four rows would close a loop, at distances of zero, one and two steps below the
  // moved object: 12345 has the parent 101, whose parent is 100. The others name an ID that does
  // not exist, as the new parent or as the object to move, and the message names whichever one is
  // missing.
  const struct {
    ID id;
    ID parent;
    std::string fault;
  } refused[] = {
      {100, 100, "object #100 cannot be put under itself"},
      {100, 101, "object #100 cannot be put under itself"},
      {100, 12345, "object #100 cannot be put under itself"},  // a grandchild of 100
      {101, 12345, "object #101 cannot be put under itself"},
      {101, 9, "object #9 does not exist"},
      {9, 100, "object #9 does not exist"},
      {0, 100, "object #0 does not exist"},  // the root is no object
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(std::to_string(r.id) + " under " + std::to_string(r.parent));
    EXPECT_EQ(faultOf([&] { objects_->SetParent(r.id, r.parent); }), r.fault);
  }
  // None of the refused moves may have changed the tree, not even in part.
  EXPECT_EQ(objects_->GetObject(100)->ParentID, 0);
  EXPECT_EQ(objects_->GetObject(101)->ParentID, 100);
  // Under any object of the tree, and back to the top.
  objects_->SetParent(100, 40000);
  // A location is the names from the top of the tree down to the object, joined by one backslash,
  // which is doubled in the literal. With House moved under the sound 40000 the path starts with
  // "Bell", so a parent need not be a category.
  EXPECT_EQ(objects_->GetLocation(12345), "Bell\\House\\Ground floor\\Kitchen");
  objects_->SetParent(100, 0);
  EXPECT_EQ(objects_->GetLocation(12345), "House\\Ground floor\\Kitchen");
}

TEST_F(SimObjects, LocationsAndChildren) {
  EXPECT_EQ(objects_->GetLocation(12346), "Counter");
  // The answers come in the order of the IDs asked for, not in ID order: 40001 stands before 30000
  // here.
  EXPECT_EQ(objects_->GetLocations({12345, 40001, 30000}),
            (TStringArray{"House\\Ground floor\\Kitchen", "House\\Plan", "House\\Ground floor\\Kitchen on"}));
  EXPECT_TRUE(objects_->GetLocations({}).empty());
  objects_->SetName(100, "Home");
  // The path follows the current names, so renaming a distant ancestor changes the location of
  // everything below it.
  EXPECT_EQ(objects_->GetLocation(12345), "Home\\Ground floor\\Kitchen");
  // One missing ID makes the whole call fail, although 12345 before it is valid; no partial list
  // comes back.
  EXPECT_EQ(faultOf([&] { objects_->GetLocations({12345, 9}); }), "object #9 does not exist");

  // Children are listed in ascending ID order, whatever their type.
  EXPECT_EQ(objects_->GetChildrenIDs(101), (TZELIDs{12345, 23457, 30000}));
  // 0 stands for the root and yields the objects without a parent. These are six of the eleven;
  // the other five lie under 100 or 101 and do not appear.
  EXPECT_EQ(objects_->GetChildrenIDs(0), (TZELIDs{100, 102, 12346, 23456, 30001, 40000}));
  EXPECT_TRUE(objects_->GetChildrenIDs(102).empty());
  const auto house = objects_->GetObject(100);
  EXPECT_TRUE(house->HasChildren);
  EXPECT_EQ(house->ChildrenIDs, objects_->GetChildrenIDs(100));
  EXPECT_FALSE(objects_->GetObject(102)->HasChildren);
  // The root is accepted as an argument here, although GetObject refuses 0.
  const struct {
    ID id;
    bool has;
  } children[] = {{0, true}, {100, true}, {101, true}, {102, false}, {12345, false}};
  for (const auto& c : children) EXPECT_EQ(objects_->HasChildren(c.id), c.has) << c.id;
  EXPECT_EQ(faultOf([&] { objects_->GetChildrenIDs(9); }), "object #9 does not exist");

  // Without recursion only the direct parent counts, so 12345 is a child of 101 but not of 100;
  // with it the search climbs from 12345 through 101 to 100 and on to the root 0. The relation
  // does not hold in reverse, an object is not its own child, and 40001 and 101 are siblings under
  // 100.
  const struct {
    ID id;
    ID parent;
    bool recursive;
    bool child;
  } isChild[] = {{12345, 101, false, true}, {12345, 100, false, false}, {12345, 100, true, true},
                 {12345, 0, false, false},  {12345, 0, true, true},     {100, 0, false, true},
                 {100, 12345, true, false}, {101, 101, true, false},    {40001, 101, true, false}};
  for (const auto& c : isChild)
    EXPECT_EQ(objects_->IsChild(c.id, c.parent, c.recursive), c.child)
        << c.id << " under " << c.parent << (c.recursive ? " at any depth" : "");
}

TEST_F(SimObjects, ObjectRecordsAndLists) {
  // This entry of the data sets info, position and persistent, so values that are read and not
  // defaulted can be told apart. 40000 leaves persistent out and must come back as persistent.
  const auto plan = objects_->GetObject(40001);
  EXPECT_EQ(plan->ParentID, 100);
  EXPECT_EQ(plan->ObjectName, "Plan");
  EXPECT_EQ(plan->ObjectInfo, "drawn 2023");
  EXPECT_EQ(plan->ObjectType, otMedia);
  EXPECT_EQ(plan->ObjectPosition, 3);
  EXPECT_FALSE(plan->IsPersistent);
  EXPECT_FALSE(objects_->IsPersistent(40001));
  EXPECT_TRUE(objects_->IsPersistent(40000));

  // The list holds all eleven objects in ascending order and runs parallel to types below: entry i
  // of one belongs to entry i of the other. An object added to the data must be entered in both.
  const TZELIDs all{100, 101, 102, 12345, 12346, 23456, 23457, 30000, 30001, 40000, 40001};
  EXPECT_EQ(objects_->GetObjectList(), all);
  const TZELObjects records = objects_->GetObjects(all);
  // The loop indexes records by position, so a short reply has to end the test here.
  ASSERT_EQ(records.size(), all.size());
  const TZELObjectType types[] = {otCategory, otCategory, otCategory, otVariable, otVariable, otScript,
                                  otScript,   otEvent,    otEvent,    otMedia,    otMedia};
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(records[i]->ObjectID, all[i]);
    EXPECT_EQ(records[i]->ObjectType, types[i]) << all[i];
    EXPECT_TRUE(objects_->ObjectExists(all[i]));
    // Nothing is returned to compare; the check passes by not throwing.
    objects_->CheckObject(all[i]);
  }
  EXPECT_EQ(objects_->GetCategoryList(), (TZELIDs{100, 101, 102}));
  // The root is the top of the tree, not an object.
  EXPECT_FALSE(objects_->ObjectExists(0));
  EXPECT_FALSE(objects_->CategoryExists(0));
  EXPECT_FALSE(objects_->ObjectExists(9));
}

TEST_F(SimObjects, CategoriesAreCreatedAndDeletedInTheSharedIdSpace) {
  // Automatic IDs start at 10000 and one count serves all services, so the variable created next
  // gets 10001 and not a 10000 of its own.
  const ID first = objects_->CreateCategory();
  EXPECT_EQ(first, 10000);
  EXPECT_EQ(vars_->CreateVariable(vtString), 10001);
  // The Ex form takes the ID it is given, and that may lie below the range of the automatic ones.
  EXPECT_EQ(objects_->CreateCategoryEx(500), 500);
  EXPECT_TRUE(objects_->CategoryExists(500));
  objects_->CheckCategory(500);
  // Sorted by ID, not by creation: 500 was made after 10000 and is listed before it.
  EXPECT_EQ(objects_->GetCategoryList(), (TZELIDs{100, 101, 102, 500, 10000}));
  EXPECT_EQ(objects_->GetObject(500)->ParentID, 0);
  // 30000 belongs to an event. An ID is taken for a category as soon as an object of any type has
  // it.
  EXPECT_EQ(faultOf([&] { objects_->CreateCategoryEx(30000); }), "ID 30000 is in use");

  // Delete refuses a category with children, and anything that is no category.
  EXPECT_EQ(faultOf([&] { objects_->DeleteCategory(100); }), "object #100 has children");
  EXPECT_EQ(faultOf([&] { objects_->DeleteCategory(12345); }), "category #12345 does not exist");
  EXPECT_EQ(faultOf([&] { objects_->DeleteCategory(0); }), "category #0 does not exist");
  // 101 and 40001 are the only children of 100. Once both are moved away the delete that was
  // refused above must succeed.
  objects_->SetParent(101, 102);
  objects_->SetParent(40001, 102);
  objects_->DeleteCategory(100);
  EXPECT_FALSE(objects_->CategoryExists(100));
  EXPECT_FALSE(objects_->ObjectExists(100));
  EXPECT_EQ(faultOf([&] { objects_->CheckCategory(100); }), "category #100 does not exist");
  // The subtree that was moved out survives the delete and now has its path through 102.
  EXPECT_EQ(objects_->GetLocation(12345), "Empty\\Ground floor\\Kitchen");
  // The freed ID is taken again.
  EXPECT_EQ(objects_->CreateCategoryEx(100), 100);
}

TEST_F(SimObjects, RegisteringAddsAndRemovesBareCategories) {
  // The second argument says whether the object is persistent, as the check two lines on shows.
  const ID kept = objects_->RegisterNewObject(otCategory, false);
  EXPECT_EQ(kept, 10000);
  EXPECT_TRUE(objects_->CategoryExists(kept));
  EXPECT_FALSE(objects_->IsPersistent(kept));
  // The test does not use a result of this call. It knows the new ID from the count, which stood
  // at 10001 after kept took 10000. Without the extra argument the object is persistent.
  objects_->RegisterObject(otCategory);
  EXPECT_TRUE(objects_->CategoryExists(10001));
  EXPECT_TRUE(objects_->IsPersistent(10001));
  objects_->RegisterObjectEx(otCategory, 600);
  EXPECT_EQ(objects_->GetObject(600)->ObjectType, otCategory);
  EXPECT_EQ(faultOf([&] { objects_->RegisterObjectEx(otCategory, 12345); }), "ID 12345 is in use");

  // Other types are whole only with their service's record.
  for (const TZELObjectType type : {otInstance, otVariable, otScript, otEvent, otMedia}) {
    // The message carries the enumerator's own name, as in the literal text for otVariable further
    // down.
    const std::string message = "objects of type " + std::string(zel::EnumTraits<TZELObjectType>::names.at(type)) +
                                " are created and deleted through their own service";
    EXPECT_EQ(faultOf([&] { objects_->RegisterNewObject(type, true); }), message);
    EXPECT_EQ(faultOf([&] { objects_->RegisterObject(type); }), message);
    EXPECT_EQ(faultOf([&] { objects_->RegisterObjectEx(type, 700); }), message);
  }
  // 700 was asked for with each of the five types, and none of the refusals may have left an
  // object behind.
  EXPECT_FALSE(objects_->ObjectExists(700));
  // The type is checked on removal too: dropping only the tree entry would leave the variable's
  // own record without its object.
  EXPECT_EQ(faultOf([&] { objects_->UnregisterObject(12345); }),
            "objects of type otVariable are created and deleted through their own service");
  EXPECT_TRUE(vars_->VariableExists(12345));

  // A category may be removed this way, but under the same rule as DeleteCategory: 100 is refused
  // while it has children. The messages say "object" where DeleteCategory says "category" for a
  // missing ID.
  objects_->UnregisterObject(600);
  EXPECT_FALSE(objects_->ObjectExists(600));
  EXPECT_EQ(faultOf([&] { objects_->UnregisterObject(600); }), "object #600 does not exist");
  EXPECT_EQ(faultOf([&] { objects_->UnregisterObject(100); }), "object #100 has children");
}

// What each event setter writes is what GetEvent and GetEvents read back.
TEST_F(SimObjects, EventSettersRoundTrip) {
  // The bounds are optional, so the helper wraps the parsed time at once. The two rows that use it
  // capture it by reference, which holds because it lives as long as the table.
  const auto at = [](const char* text) { return std::optional<zel::DateTime>(zel::DateTime::parse(text)); };
  // Every row writes to event 30001 and checks one record. The limit is written as -2147483647 - 1
  // because 2147483648 does not fit a 32-bit int, so its negation would have a wider type. The
  // four trigger values go in as integer, text, float and boolean and must each come back as an
  // equal Variant.
  const struct Setter {
    const char* what;
    std::function<void(IZELEventManager&)> write;
    std::function<void(const TZELEvent&)> check;
  } setters[] = {
      {"SetEventActive", [](IZELEventManager& e) { e.SetEventActive(30001, true); },
       [](const TZELEvent& r) { EXPECT_TRUE(r.EventActive); }},
      {"SetEventLimit", [](IZELEventManager& e) { e.SetEventLimit(30001, -2147483647 - 1); },
       [](const TZELEvent& r) { EXPECT_EQ(r.EventLimit, -2147483647 - 1); }},
      {"SetEventTrigger", [](IZELEventManager& e) { e.SetEventTrigger(30001, evtOnLimitDrop, 12346); },
       [](const TZELEvent& r) {
         EXPECT_EQ(r.TriggerType, evtOnLimitDrop);
         EXPECT_EQ(r.TriggerVariable, 12346);
       }},
      {"SetEventTriggerValue (integer)", [](IZELEventManager& e) { e.SetEventTriggerValue(30001, std::int32_t{-5}); },
       [](const TZELEvent& r) { EXPECT_EQ(r.TriggerValue, zel::Variant(std::int32_t{-5})); }},
      {"SetEventTriggerValue (text)", [](IZELEventManager& e) { e.SetEventTriggerValue(30001, "on <&>"); },
       [](const TZELEvent& r) { EXPECT_EQ(r.TriggerValue, zel::Variant("on <&>")); }},
      {"SetEventTriggerValue (float)", [](IZELEventManager& e) { e.SetEventTriggerValue(30001, 0.25); },
       [](const TZELEvent& r) { EXPECT_EQ(r.TriggerValue, zel::Variant(0.25)); }},
      {"SetEventTriggerValue (boolean)", [](IZELEventManager& e) { e.SetEventTriggerValue(30001, false); },
       [](const TZELEvent& r) { EXPECT_EQ(r.TriggerValue, zel::Variant(false)); }},
      {"SetEventTriggerSubsequentExecution",
       [](IZELEventManager& e) { e.SetEventTriggerSubsequentExecution(30001, true); },
       [](const TZELEvent& r) { EXPECT_TRUE(r.TriggerSubsequentExecution); }},
      {"SetEventCyclic", [](IZELEventManager& e) { e.SetEventCyclic(30001, cdtMonth, 3, 4, 5, cttMinute, 15); },
       [](const TZELEvent& r) {
         // The arguments differ from each other (3, 4, 5 and 15), so two fields swapped on the way
         // would be noticed.
         EXPECT_EQ(r.CyclicDateType, cdtMonth);
         EXPECT_EQ(r.CyclicDateValue, 3);
         EXPECT_EQ(r.CyclicDateDay, 4);
         EXPECT_EQ(r.CyclicDateDayValue, 5);
         EXPECT_EQ(r.CyclicTimeType, cttMinute);
         EXPECT_EQ(r.CyclicTimeValue, 15);
       }},
      {"SetEventCyclicDateBounds",
       [&](IZELEventManager& e) { e.SetEventCyclicDateBounds(30001, at("2025-02-03T00:00:00Z"), std::nullopt); },
       [](const TZELEvent& r) {
         // An empty optional must not be dereferenced, hence ASSERT. It leaves only this lambda,
         // not the whole test, which goes on with the next checks.
         ASSERT_TRUE(r.CyclicDateFrom.has_value());
         EXPECT_EQ(r.CyclicDateFrom->text(), "2025-02-03T00:00:00Z");
         EXPECT_FALSE(r.CyclicDateTo.has_value());
       }},
      {"SetEventCyclicTimeBounds",
       [&](IZELEventManager& e) {
         e.SetEventCyclicTimeBounds(30001, at("2025-01-01T06:30:00.000Z"), at("2025-01-01T07:45:10.500+01:00"));
       },
       [](const TZELEvent& r) {
         ASSERT_TRUE(r.CyclicTimeFrom && r.CyclicTimeTo);
         // The times are compared as text: the fraction stays as written and the second keeps its
         // +01:00 and is not turned into UTC.
         EXPECT_EQ(r.CyclicTimeFrom->text(), "2025-01-01T06:30:00.000Z");
         EXPECT_EQ(r.CyclicTimeTo->text(), "2025-01-01T07:45:10.500+01:00");
       }},
      {"SetEventScript", [](IZELEventManager& e) { e.SetEventScript(30001, 23457); },
       [](const TZELEvent& r) { EXPECT_EQ(r.EventScript, 23457); }},
  };
  for (const Setter& s : setters) {
    SCOPED_TRACE(s.what);
    SetUp();
    const auto before = events_->GetEvent(30001);
    s.write(*events_);
    const auto after = events_->GetEvent(30001);
    s.check(*after);
    // The changed event is asked for first although its ID is the higher one, so both[0] also
    // shows that the reply keeps the order of the request. The size is asserted before the list is
    // indexed.
    const TZELEvents both = events_->GetEvents({30001, 30000});
    ASSERT_EQ(both.size(), 2u);
    s.check(*both[0]);
    // What no setter writes stays.
    EXPECT_EQ(after->EventID, 30001);
    EXPECT_EQ(after->EventType, before->EventType);
    // 30001 has a LastRun in the data, so both optionals are expected to hold a value. NextRun is
    // not in the data, and no setter, not even those for the cycle, may fill it in.
    EXPECT_EQ(after->LastRun->text(), before->LastRun->text());
    EXPECT_FALSE(after->NextRun.has_value());
    EXPECT_EQ(both[1]->TriggerVariable, 12345);  // the other event is untouched
  }
}

TEST_F(SimObjects, EventsReferToExistingVariablesAndScripts) {
  // 23456 exists but is a script, and 12345 below exists but is a variable. A reference must name
  // an object of the right type, not just any object.
  EXPECT_EQ(faultOf([&] { events_->SetEventTrigger(30000, evtOnChange, 23456); }), "variable #23456 does not exist");
  EXPECT_EQ(faultOf([&] { events_->SetEventScript(30000, 12345); }), "script #12345 does not exist");
  // evtOnChange was a valid type in the refused call, yet the old evtOnValue is still there: the
  // reference is checked before anything is written.
  const auto unchanged = events_->GetEvent(30000);
  EXPECT_EQ(unchanged->TriggerType, evtOnValue);
  EXPECT_EQ(unchanged->TriggerVariable, 12345);
  EXPECT_EQ(unchanged->EventScript, 23457);

  EXPECT_EQ(events_->GetVariableEventList(12345), (TEventIDs{30000}));
  EXPECT_TRUE(events_->GetVariableEventList(12346).empty());
  EXPECT_EQ(events_->GetScriptEventList(23457), (TEventIDs{30000}));
  EXPECT_EQ(events_->GetScriptEventList(23456), (TEventIDs{30001}));
  // 30001 is a cyclic event and still appears in the variable's list afterwards. The lists go by
  // the reference alone, not by the type of the event.
  events_->SetEventTrigger(30001, evtOnUpdate, 12345);
  events_->SetEventScript(30001, 23457);
  EXPECT_EQ(events_->GetVariableEventList(12345), (TEventIDs{30000, 30001}));
  EXPECT_EQ(events_->GetScriptEventList(23457), (TEventIDs{30000, 30001}));
  EXPECT_TRUE(events_->GetScriptEventList(23456).empty());
  // 0 is none.
  events_->SetEventTrigger(30000, evtOnUpdate, 0);
  events_->SetEventScript(30000, 0);
  // Clearing the trigger variable with 0 takes 30000 out of the list and leaves only 30001.
  EXPECT_EQ(events_->GetVariableEventList(12345), (TEventIDs{30001}));
  EXPECT_EQ(events_->GetEvent(30000)->EventScript, 0);
}

TEST_F(SimObjects, EventsAreCreatedAndDeletedInTheSharedIdSpace) {
  EXPECT_EQ(events_->GetEventList(), (TEventIDs{30000, 30001}));
  EXPECT_EQ(events_->GetEventIDByName("Kitchen on", 101), 30000);
  const ID id = events_->CreateEvent(etCyclic);
  EXPECT_EQ(id, 10000);
  const auto created = events_->GetEvent(id);
  EXPECT_EQ(created->EventID, id);
  EXPECT_EQ(created->EventType, etCyclic);
  // A new event starts inactive and at the top of the tree until it is given a parent.
  EXPECT_FALSE(created->EventActive);
  EXPECT_EQ(objects_->GetObject(id)->ObjectType, otEvent);
  EXPECT_EQ(objects_->GetObject(id)->ParentID, 0);
  EXPECT_EQ(events_->CreateEventEx(etTrigger, 31000), 31000);
  EXPECT_EQ(events_->GetEvent(31000)->EventType, etTrigger);
  EXPECT_EQ(faultOf([&] { events_->CreateEventEx(etTrigger, 40000); }), "ID 40000 is in use");
  EXPECT_EQ(events_->GetEventList(), (TEventIDs{10000, 30000, 30001, 31000}));
  EXPECT_TRUE(events_->EventExists(31000));
  events_->CheckEvent(31000);
  events_->DeleteEvent(31000);
  EXPECT_FALSE(events_->EventExists(31000));
  // Deleting through the event service removes the tree object along with the event's record.
  EXPECT_FALSE(objects_->ObjectExists(31000));
  EXPECT_EQ(faultOf([&] { events_->DeleteEvent(31000); }), "event #31000 does not exist");
}

TEST_F(SimObjects, MediaFilesTypesAndNames) {
  EXPECT_EQ(media_->GetMediaList(), (TMediaIDs{40000, 40001}));
  // The type filters the list, and a type without media gives an empty list, not a fault.
  EXPECT_EQ(media_->GetMediaListByType(mtImage), (TMediaIDs{40001}));
  EXPECT_TRUE(media_->GetMediaListByType(mtForm).empty());
  EXPECT_EQ(media_->GetMediaID("Plan"), 40001);
  EXPECT_EQ(media_->GetMediaIDByName("Plan", 100), 40001);
  EXPECT_EQ(media_->GetMediaIDByFile("bell.wav"), 40000);
  // File names are compared with regard to case: "bell.wav" is found, "Bell.wav" is not.
  EXPECT_EQ(faultOf([&] { media_->GetMediaIDByFile("Bell.wav"); }), "media file 'Bell.wav' not found");
  EXPECT_EQ(faultOf([&] { media_->GetMediaIDByFile(""); }), "media file '' not found");

  const auto plan = media_->GetMedia(40001);
  EXPECT_EQ(plan->MediaID, 40001);
  EXPECT_EQ(plan->MediaType, mtImage);
  EXPECT_EQ(plan->MediaFile, "plan.png");
  EXPECT_EQ(plan->MediaCRC, "0A1B");
  EXPECT_TRUE(plan->IsAvailable);
  // The time of the last update is empty until a file is set, which the loop below relies on to
  // see the change.
  EXPECT_FALSE(plan->LastUpdate.has_value());

  // Both values of the last argument are expected to act alike: the new name is stored and found
  // by lookup, LastUpdate is filled, and the CRC keeps its old value. The second pass starts from
  // the name the first one left.
  for (const bool mustExist : {false, true}) {
    const std::string file = mustExist ? "new/plan.svg" : "elsewhere.png";
    media_->SetMediaFile(40001, file, mustExist);
    const auto changed = media_->GetMedia(40001);
    EXPECT_EQ(changed->MediaFile, file);
    EXPECT_TRUE(changed->LastUpdate.has_value());
    EXPECT_EQ(changed->MediaCRC, "0A1B");
    EXPECT_EQ(media_->GetMediaIDByFile(file), 40001);
  }
  // The original name was replaced in the first pass and must no longer lead to 40001.
  EXPECT_EQ(faultOf([&] { media_->GetMediaIDByFile("plan.png"); }), "media file 'plan.png' not found");

  // Neither call returns anything to check; they pass by not throwing, for an existing media with
  // and without extra text.
  media_->SendMediaEvent(40000);
  media_->SendMediaEventEx(40000, "play");
  const TZELMedias both = media_->GetMedias({40001, 40000});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->MediaFile, "new/plan.svg");
  EXPECT_EQ(both[1]->MediaSize, 1200);
}

TEST_F(SimObjects, MediaAreCreatedAndDeletedInTheSharedIdSpace) {
  // The event takes 10000 first, so the media that follows must get 10001 from the same count.
  EXPECT_EQ(events_->CreateEvent(etTrigger), 10000);
  const ID id = media_->CreateMedia(mtForm);
  EXPECT_EQ(id, 10001);
  EXPECT_EQ(media_->GetMedia(id)->MediaType, mtForm);
  EXPECT_EQ(media_->GetMedia(id)->MediaFile, "");
  EXPECT_EQ(media_->CreateMediaEx(mtSound, 45000), 45000);
  EXPECT_EQ(media_->GetMediaListByType(mtSound), (TMediaIDs{40000, 45000}));
  EXPECT_EQ(faultOf([&] { media_->CreateMediaEx(mtSound, 100); }), "ID 100 is in use");
  EXPECT_TRUE(media_->MediaExists(45000));
  media_->CheckMedia(45000);
  for (const bool deleteFile : {false, true}) {
    // The pass without deleting the file removes 10001 and the one with it removes 45000. In both
    // the record and the tree object must be gone, which brings the list back to the two media of
    // the data.
    const ID gone = deleteFile ? 45000 : id;
    media_->DeleteMedia(gone, deleteFile);
    EXPECT_FALSE(media_->MediaExists(gone));
    EXPECT_FALSE(objects_->ObjectExists(gone));
  }
  EXPECT_EQ(media_->GetMediaList(), (TMediaIDs{40000, 40001}));
}

TEST_F(SimObjects, TimersAreTheDataFilesToRead) {
  // Sorted by ID, although the data lists 7 before 3.
  EXPECT_EQ(timers_->GetTimerList(), (TTimerIDs{3, 7}));
  EXPECT_TRUE(timers_->TimerExists(7));
  EXPECT_FALSE(timers_->TimerExists(100));  // a category's ID is no timer's
  timers_->CheckTimer(3);
  const auto poll = timers_->GetTimer(7);
  EXPECT_EQ(poll->TimerID, 7);
  EXPECT_EQ(poll->InstanceID, 50);
  EXPECT_EQ(poll->Name_, "Poll");
  EXPECT_EQ(poll->Interval, 60);
  EXPECT_TRUE(poll->Running);
  ASSERT_TRUE(poll->LastRun.has_value());
  EXPECT_EQ(poll->LastRun->text(), "2024-01-01T00:00:00.000Z");
  EXPECT_FALSE(poll->NextRun.has_value());
  // The records come in the order asked for, 7 and then 3. Timer 3 gives only an ID and a name, so
  // its Running must default to false.
  const TZELTimers both = timers_->GetTimers({7, 3});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->Name_, "Poll");
  EXPECT_EQ(both[1]->Name_, "Idle");
  EXPECT_FALSE(both[1]->Running);
}

// A missing ID, or the ID of an object of another type, is refused by every operation that
// names an object, with the noun of what was asked for.
TEST_F(SimObjects, FaultsForMissingIdsAndWrongTypes) {
  // The rows use 9, which no entry has, 0 for the root, or the ID of an object of another type.
  // The noun in the message is the kind asked for, not the kind found: 40000 is a media, but
  // GetEvent reports "event #40000". The messages are compared in full, and call only labels a
  // failure.
  const struct {
    const char* call;
    std::function<void()> run;
    std::string fault;
  } cases[] = {
      {"GetObject", [&] { objects_->GetObject(9); }, "object #9 does not exist"},
      {"GetObject (root)", [&] { objects_->GetObject(0); }, "object #0 does not exist"},
      {"CheckObject", [&] { objects_->CheckObject(9); }, "object #9 does not exist"},
      {"GetObjects",
       [&] {
         // 100 is valid and comes first, so the fault must name the second ID and the call must
         // not return the first record alone.
         objects_->GetObjects({100, 9});
       },
       "object #9 does not exist"},
      {"SetName", [&] { objects_->SetName(9, "x"); }, "object #9 does not exist"},
      {"SetName (root)", [&] { objects_->SetName(0, "x"); }, "object #0 does not exist"},
      {"SetInfo", [&] { objects_->SetInfo(9, "x"); }, "object #9 does not exist"},
      {"SetSummary", [&] { objects_->SetSummary(9, "x"); }, "object #9 does not exist"},
      {"SetPosition", [&] { objects_->SetPosition(9, 1); }, "object #9 does not exist"},
      {"HasFlag", [&] { objects_->HasFlag(9, 1); }, "object #9 does not exist"},
      {"SetFlag", [&] { objects_->SetFlag(9, 1, true); }, "object #9 does not exist"},
      {"HasChildren", [&] { objects_->HasChildren(9); }, "object #9 does not exist"},
      {"IsChild", [&] { objects_->IsChild(9, 0, true); }, "object #9 does not exist"},
      {"IsChild (root)", [&] { objects_->IsChild(0, 100, true); }, "object #0 does not exist"},
      {"IsChild (parent)", [&] { objects_->IsChild(100, 9, true); }, "object #9 does not exist"},
      {"IsPersistent", [&] { objects_->IsPersistent(9); }, "object #9 does not exist"},
      {"GetName", [&] { objects_->GetName(9); }, "object #9 does not exist"},
      {"GetLocation", [&] { objects_->GetLocation(9); }, "object #9 does not exist"},
      {"UnregisterObject (root)", [&] { objects_->UnregisterObject(0); }, "object #0 does not exist"},
      {"CheckCategory", [&] { objects_->CheckCategory(40000); }, "category #40000 does not exist"},
      {"GetEvent", [&] { events_->GetEvent(9); }, "event #9 does not exist"},
      {"GetEvent (a media)", [&] { events_->GetEvent(40000); }, "event #40000 does not exist"},
      {"GetEvents",
       [&] {
         events_->GetEvents({30000, 12345});
       },
       "event #12345 does not exist"},
      {"CheckEvent", [&] { events_->CheckEvent(100); }, "event #100 does not exist"},
      {"DeleteEvent", [&] { events_->DeleteEvent(23456); }, "event #23456 does not exist"},
      {"SetEventActive", [&] { events_->SetEventActive(12345, true); }, "event #12345 does not exist"},
      {"SetEventLimit", [&] { events_->SetEventLimit(9, 1); }, "event #9 does not exist"},
      {"SetEventTrigger", [&] { events_->SetEventTrigger(9, evtOnValue, 12345); }, "event #9 does not exist"},
      {"SetEventTriggerValue", [&] { events_->SetEventTriggerValue(9, 1); }, "event #9 does not exist"},
      {"SetEventTriggerSubsequentExecution", [&] { events_->SetEventTriggerSubsequentExecution(9, true); },
       "event #9 does not exist"},
      {"SetEventCyclic", [&] { events_->SetEventCyclic(9, cdtDay, 1, 1, 1, cttHour, 1); }, "event #9 does not exist"},
      {"SetEventCyclicDateBounds", [&] { events_->SetEventCyclicDateBounds(9, std::nullopt, std::nullopt); },
       "event #9 does not exist"},
      {"SetEventCyclicTimeBounds", [&] { events_->SetEventCyclicTimeBounds(9, std::nullopt, std::nullopt); },
       "event #9 does not exist"},
      {"SetEventScript", [&] { events_->SetEventScript(40001, 23456); }, "event #40001 does not exist"},
      {"GetEventIDByName", [&] { events_->GetEventIDByName("Bell", 0); }, "event 'Bell' not found under #0"},
      {"GetVariableEventList", [&] { events_->GetVariableEventList(30000); }, "variable #30000 does not exist"},
      {"GetScriptEventList", [&] { events_->GetScriptEventList(12345); }, "script #12345 does not exist"},
      {"GetMedia", [&] { media_->GetMedia(30000); }, "media #30000 does not exist"},
      {"GetMedias", [&] { media_->GetMedias({9}); }, "media #9 does not exist"},
      {"CheckMedia", [&] { media_->CheckMedia(101); }, "media #101 does not exist"},
      {"DeleteMedia", [&] { media_->DeleteMedia(12345, true); }, "media #12345 does not exist"},
      {"SetMediaFile", [&] { media_->SetMediaFile(30000, "a.wav", false); }, "media #30000 does not exist"},
      {"SendMediaEvent", [&] { media_->SendMediaEvent(9); }, "media #9 does not exist"},
      {"SendMediaEventEx", [&] { media_->SendMediaEventEx(23456, "play"); }, "media #23456 does not exist"},
      {"GetMediaID", [&] { media_->GetMediaID("Kitchen"); }, "media 'Kitchen' not found"},
      {"CheckTimer", [&] { timers_->CheckTimer(12345); }, "timer #12345 does not exist"},
      {"GetTimer", [&] { timers_->GetTimer(0); }, "timer #0 does not exist"},
      {"GetTimers",
       [&] {
         timers_->GetTimers({7, 8});
       },
       "timer #8 does not exist"},
  };
  // All rows run against one kernel without a reset. That works only because a refused call leaves
  // no trace, which the checks after the loop confirm.
  for (const auto& c : cases) EXPECT_EQ(faultOf(c.run), c.fault) << c.call;
  // Nothing was created or changed on the way.
  EXPECT_EQ(objects_->GetObjectList(),
            (TZELIDs{100, 101, 102, 12345, 12346, 23456, 23457, 30000, 30001, 40000, 40001}));
  EXPECT_EQ(media_->GetMedia(40000)->MediaFile, "bell.wav");
}

// A fault in the data file names the path of what is wrong.
TEST(SimObjectsData, ErrorsNameThePath) {
  // The message is a path of key, zero-based index and field, as in "events[1].TriggerVariable"
  // for the second event. Where it ends in a colon and a space, the rest is left open. 2147483648
  // is one more than a signed 32-bit number holds, and 70000 lies above the 65535 of a 16-bit ID.
  // Script 5 does not satisfy a reference to variable 5: the type has to match as well.
  const struct {
    const char* data;
    std::string message;
  } cases[] = {
      {R"({"events": {}})", "events: expected an array"},
      {R"({"media": 1})", "media: expected an array"},
      {R"({"timers": "x"})", "timers: expected an array"},
      {R"({"events": [3]})", "events[0]: expected an object"},
      {R"({"events": [{"name": "x"}]})", "events[0].id: "},
      {R"({"events": [{"id": 1, "EventType": "etDaily"}]})",
       "events[0].EventType: \"etDaily\" names no enumerator of TZELEventType"},
      {R"({"events": [{"id": 1, "EventID": 1}]})", "events[0].EventID: the ID is given as \"id\""},
      {R"({"events": [{"id": 1, "Script": 1}]})", "events[0]: no field \"Script\" in TZELEvent"},
      {R"({"events": [{"id": 1, "TriggerVariable": 5}]})", "events[0].TriggerVariable: no variable 5 is listed"},
      {R"({"scripts": [{"id": 5}], "events": [{"id": 1}, {"id": 2, "TriggerVariable": 5}]})",
       "events[1].TriggerVariable: no variable 5 is listed"},
      {R"({"variables": [{"id": 5, "type": "vtBoolean"}], "events": [{"id": 1, "EventScript": 5}]})",
       "events[0].EventScript: no script 5 is listed"},
      {R"({"events": [{"id": 1, "CyclicDateFrom": "yesterday"}]})", "events[0].CyclicDateFrom: "},
      {R"({"events": [{"id": 1, "EventLimit": 2147483648}]})", "events[0].EventLimit: 2147483648 is out of range"},
      {R"({"categories": [{"id": 1}], "events": [{"id": 1}]})", "events[0].id: 1 is in use"},
      {R"({"events": [{"id": 1, "parent": 2}]})", "events[0].parent: no object 2 is listed before it"},
      {R"({"events": [{"id": 1, "name": 2}]})", "events[0].name: "},
      {R"({"events": [{"id": 1}], "media": [{"id": 1}]})", "media[0].id: 1 is in use"},
      {R"({"media": [{"id": 1, "MediaType": "mtCore"}]})",
       "media[0].MediaType: \"mtCore\" names no enumerator of TZELMediaType"},
      {R"({"media": [{"id": 1, "MediaSize": "big"}]})", "media[0].MediaSize: "},
      {R"({"media": [{"id": 1}, {"id": 2, "MediaID": 2}]})", "media[1].MediaID: the ID is given as \"id\""},
      {R"({"media": [{"id": 1, "persistent": 1}]})", "media[0].persistent: "},
      {R"({"timers": [{"id": 1}, {"id": 1}]})", "timers[1].id: 1 appears twice"},
      {R"({"timers": [{"id": 70000}]})", "timers[0].id: 70000 is out of range"},
      {R"({"timers": [{"id": 1, "TimerID": 1}]})", "timers[0].TimerID: the ID is given as \"id\""},
      {R"({"timers": [{"id": 1, "name": "Poll"}]})", "timers[0]: no field \"name\" in TZELTimer"},
      {R"({"timers": [{"id": 1, "NextRun": 5}]})", "timers[0].NextRun: "},
  };
  for (const auto& c : cases) {
    // The data is checked while the simulator is constructed, so no server or proxy is needed and
    // the error arrives as a plain exception, not as a SOAP fault.
    const zel::ConversionError e =
        expectError<zel::ConversionError>([&] { zel::sim::KernelSim sim(zel::Json::parse(c.data)); });
    EXPECT_THAT(e.what(), testing::StartsWith(c.message)) << c.data;
  }
  // A timer's ID is its own: it may be an object's ID too.
  EXPECT_NO_THROW(zel::sim::KernelSim{zel::Json::parse(R"({"categories": [{"id": 1}], "timers": [{"id": 1}]})")});
}

// The built-in sample shows every kind: its variables and scripts at the top of the tree, a
// category with events and media, and a timer; its events name objects of the sample.
TEST_F(SimObjects, BuiltInSampleShowsEveryKind) {
  // Replaces the kernel that SetUp built from kObjectsData, so none of the IDs used in the other
  // tests can be assumed here.
  start(zel::sim::KernelSim::sampleData());
  EXPECT_FALSE(objects_->GetCategoryList().empty());
  EXPECT_FALSE(timers_->GetTimerList().empty());
  for (const ID id : vars_->GetVariableList()) EXPECT_EQ(objects_->GetObject(id)->ParentID, 0) << id;
  for (const ID id : scripts_->GetScriptList()) EXPECT_EQ(objects_->GetObject(id)->ParentID, 0) << id;
  const TEventIDs eventIds = events_->GetEventList();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(eventIds.empty());
  std::set<int> eventTypes;
  for (const auto& e : events_->GetEvents(eventIds)) {
    eventTypes.insert(e->EventType);
    // 0 means that the event names no variable, so only other values have to exist. The script is
    // treated in the same way.
    if (e->TriggerVariable != 0) {
      EXPECT_TRUE(vars_->VariableExists(e->TriggerVariable));
    }
    if (e->EventScript != 0) {
      EXPECT_TRUE(scripts_->ScriptExists(e->EventScript));
    }
    // The event's parent must be a category. An event at the top of the tree fails here, since its
    // parent is 0 and the root does not count as a category.
    EXPECT_TRUE(objects_->CategoryExists(objects_->GetObject(e->EventID)->ParentID));
  }
  // Comparing the whole set demands that both types occur at least once in the sample.
  EXPECT_EQ(eventTypes, (std::set<int>{etTrigger, etCyclic}));
  const TMediaIDs mediaIds = media_->GetMediaList();
  ASSERT_FALSE(mediaIds.empty());
  // Each file name must lead back to its own media, so two media of the sample cannot share a
  // file: the lookup returns one ID, which would be wrong for the other.
  for (const auto& m : media_->GetMedias(mediaIds)) EXPECT_EQ(media_->GetMediaIDByFile(m->MediaFile), m->MediaID);
}

}  // namespace
