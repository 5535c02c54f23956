// What reading an answer may make, in bytes: strings, records, list items, copies for
// references and elements kept for later are charged against a budget set by the bytes read,
// and an answer that would make more ends in a clean error, whole or in pieces.
#include "ClientTestSupport.h"

#include "api/Registry.h"
#include "api/UZELVariableManager.h"
#include "client/soap/SoapReader.h"

#include <algorithm>
#include <optional>

namespace zeltest {
namespace {

struct Read {
  std::optional<std::string> error;  // the ResponseError's message, when reading failed
  std::size_t made = 0;
  std::size_t limit = 0;
  std::unique_ptr<TZELVariable> result;
};

Read readVariable(const std::string& body, const zel::ReadLimits& limits, std::size_t piece) {
  const zel::ServiceInfo& service = IZELVariableManager::Service();
  Read out;
  std::vector<zel::ReceivedHeader> headers;
  zel::ResponseReader reader(zel::serviceCatalogue(), service, *service.find("GetVariable"), &out.result, {}, headers,
                             limits);
  for (std::size_t at = 0; at < body.size(); at += piece)
    reader.feed(std::string_view(body).substr(at, std::min(piece, body.size() - at)));
  try {
    reader.finish();
  } catch (const zel::ResponseError& e) {
    out.error = e.what();
  }
  out.made = reader.bytesMade();
  out.limit = reader.byteLimit();
  return out;
}

const std::string kBig(1'000'000, 'x');

// The result's list refers `count` times to one record holding a 1 MB string that arrives
// after the references: it is kept and read again for each.
std::string refsToKeptString(int count) {
  std::string items;
  for (int i = 0; i < count; ++i) items += "<item href=\"#2\"/>";
  return variableResponse("GetVariable",
                          "<return><VariableValue><ValueArray>" + items + "</ValueArray></VariableValue></return>",
                          "<NS2:TZELVarValue id=\"2\"><ValueString>" + kBig + "</ValueString></NS2:TZELVarValue>");
}

// The record with the 1 MB string is read where it is first referred to; the references met
// after it are deep copies made at the end.
std::string refsToReadString(int count) {
  std::string items;
  for (int i = 0; i < count; ++i) items += "<item href=\"#2\"/>";
  return variableResponse(
      "GetVariable",
      "<return><VariableValue><ValueArray><item href=\"#2\"/><item href=\"#3\"/></ValueArray></VariableValue></return>",
      "<NS2:TZELVarValue id=\"2\"><ValueString>" + kBig + "</ValueString></NS2:TZELVarValue>" +
          "<NS2:TZELVarValue id=\"3\"><ValueArray>" + items + "</ValueArray></NS2:TZELVarValue>");
}

// Elements with an id that nothing refers to: each is kept until the end.
std::string unreferencedIds(int count) {
  std::string kept;
  for (int i = 0; i < count; ++i)
    kept += "<NS2:TZELVarValue id=\"" + std::to_string(i + 10) + "\"><ValueInteger>" + std::to_string(i) +
            "</ValueInteger></NS2:TZELVarValue>";
  return variableResponse("GetVariable", "<return><VariableID>4</VariableID></return>", kept);
}

const std::string kRefused = "The response makes the client hold more than it reads for it (";

struct Shape {
  const char* name;
  std::string body;
  zel::ReadLimits limits;
  bool refused;
  std::size_t strings = 0;  // a result: how many 1 MB strings its list holds
  bool copied = false;      // ... in the list of its second item, the first holding one more
};

zel::ReadLimits withExtra(std::size_t extra) {
  zel::ReadLimits l;
  l.extraBytes = extra;
  return l;
}

TEST(ReadBudget, CostlyShapesEndCleanlyWithinTheBudget) {
  const std::vector<Shape> shapes = {
      {"3 references to a kept 1 MB string", refsToKeptString(3), {}, false, 3},
      {"200 references to a kept 1 MB string", refsToKeptString(200), {}, true},
      {"3 copies of a 1 MB string read earlier", refsToReadString(3), {}, false, 3, true},
      {"200 copies of a 1 MB string read earlier", refsToReadString(200), {}, true},
      {"2,000 unreferenced ids", unreferencedIds(2'000), {}, false},
      {"50,000 unreferenced ids, 1 MiB beside the body", unreferencedIds(50'000), withExtra(1u << 20), true},
  };
  for (const Shape& s : shapes)
    for (const std::size_t piece : {s.body.size(), std::size_t{4096}}) {
      SCOPED_TRACE(std::string(s.name) + ", pieces of " + std::to_string(piece));
      const Read r = readVariable(s.body, s.limits, piece);
      EXPECT_LE(r.made, r.limit);
      EXPECT_EQ(r.limit, s.body.size() * s.limits.bytesPerBodyByte + s.limits.extraBytes);
      if (s.refused) {
        ASSERT_TRUE(r.error.has_value());
        EXPECT_TRUE(r.error->starts_with(kRefused)) << *r.error;
        if (piece == s.body.size()) {
          EXPECT_EQ(*r.error, kRefused + std::to_string(r.limit) + " bytes)");
        }
        continue;
      }
      ASSERT_FALSE(r.error.has_value()) << *r.error;
      ASSERT_NE(r.result, nullptr);
      EXPECT_GE(r.made, s.strings * kBig.size()) << "each string is charged";
      if (s.strings == 0) {
        EXPECT_EQ(r.result->VariableID, 4);
        continue;
      }
      ASSERT_NE(r.result->VariableValue, nullptr);
      const auto& items = r.result->VariableValue->ValueArray;
      if (s.copied) {
        ASSERT_EQ(items.size(), 2u);
        ASSERT_NE(items[0], nullptr);
        ASSERT_NE(items[1], nullptr);
        EXPECT_EQ(items[0]->ValueString, kBig);
      }
      const auto& inner = s.copied ? items[1]->ValueArray : items;
      ASSERT_EQ(inner.size(), s.strings);
      for (const auto& item : inner) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ValueString, kBig);
      }
    }
}

// The budget's edge: an answer that makes exactly the budget is read, one byte less refuses it.
TEST(ReadBudget, TheBudgetIsAcceptedOneByteLessIsRefused) {
  for (const auto& [name, body] :
       std::vector<std::pair<std::string, std::string>>{{"kept and read again", refsToKeptString(3)},
                                                        {"copied at the end", refsToReadString(3)},
                                                        {"unreferenced ids", unreferencedIds(100)}}) {
    SCOPED_TRACE(name);
    const Read free = readVariable(body, {}, body.size());
    ASSERT_FALSE(free.error.has_value()) << *free.error;
    zel::ReadLimits exact;
    exact.bytesPerBodyByte = 0;
    exact.extraBytes = free.made;
    const Read atLimit = readVariable(body, exact, body.size());
    EXPECT_FALSE(atLimit.error.has_value()) << *atLimit.error;
    EXPECT_EQ(atLimit.made, free.made);
    exact.extraBytes = free.made - 1;
    const Read beyond = readVariable(body, exact, body.size());
    ASSERT_TRUE(beyond.error.has_value());
    EXPECT_EQ(*beyond.error, kRefused + std::to_string(free.made - 1) + " bytes)");
  }
}

}  // namespace
}  // namespace zeltest
