// Every limit on what a peer controls, at its edge: the limit itself is accepted, one more is
// refused with the limit's own error. The hostile answers show that the limits hold far
// beyond them; these show exactly where they begin.
#include "ClientTestSupport.h"

#include "api/Registry.h"
#include "api/UZELVariableManager.h"
#include "client/soap/SoapReader.h"
#include "client/soap/ValueReader.h"

#include <functional>
#include <string>
#include <vector>

namespace zeltest {
namespace {

// --- nesting: ReadLimits::maxDepth ---------------------------------------------------------
// The value read stands at level 1; each record, list and variant inside it one level deeper.

// A variant holding arrays of arrays, its innermost value ("1") at `depth`.
std::string nestedVariants(int depth) {
  std::string s = "<v>";
  for (int d = 2; d <= depth; ++d) s += "<V>";
  s += "1";
  for (int d = 2; d <= depth; ++d) s += "</V>";
  return s + "</v>";
}

// A TZELVarValue whose lists hold records (records at odd levels, lists at even ones), the
// innermost element at `depth`: a record holding 5, or an empty list.
std::string nestedRecords(int depth) {
  std::string open = "<v>";
  std::string close = "</v>";
  for (int d = 2; d <= depth; ++d) {
    const bool list = d % 2 == 0;
    open += list ? "<ValueArray>" : "<item>";
    close.insert(0, list ? "</ValueArray>" : "</item>");
  }
  const std::string core = depth % 2 == 1 ? "<ValueType>vtInteger</ValueType><ValueInteger>5</ValueInteger>" : "";
  return open + core + close;
}

// A GetVariable answer whose records all come by reference: the variable (level 1), its value
// (2), then lists (odd levels from 3) of records by reference (even levels), the innermost
// element at `depth`.
std::string recordsByReference(int depth) {
  std::string refs = "<NS2:TZELVariable id=\"1\"><VariableID>3</VariableID>";
  refs += depth >= 2 ? "<VariableValue href=\"#2\"/>" : "";
  refs += "</NS2:TZELVariable>";
  for (int d = 2; d <= depth; d += 2) {
    refs += "<NS2:TZELVarValue id=\"" + std::to_string(d) + "\">";
    if (d + 1 <= depth) {
      refs += "<ValueArray>";
      if (d + 2 <= depth) refs += "<item href=\"#" + std::to_string(d + 2) + "\"/>";
      refs += "</ValueArray>";
    }
    refs += "</NS2:TZELVarValue>";
  }
  return variableResponse("GetVariable", "<return href=\"#1\"/>", refs);
}

template <class T>
void readLone(std::string xml, const zel::ReadLimits& limits, T& into) {
  zel::readValueFromXml(xml, zel::serviceCatalogue(), zel::typeOf<T>(), &into, limits);
}

// How deep the innermost value of a variant stands.
int depthOf(const zel::Variant& v) {
  int depth = 1;
  for (const zel::Variant* at = &v; const auto* items = at->get<zel::Variant::Array>(); at = &items->front()) {
    if (items->empty()) break;
    ++depth;
  }
  return depth;
}

TEST(LimitEdges, NestingUpToTheDepthLimitIsReadOneMoreIsRefused) {
  struct Shape {
    const char* name;
    std::function<void(int depth, const zel::ReadLimits&)> read;
  };
  const Shape shapes[] = {
      {"variant arrays",
       [](int depth, const zel::ReadLimits& limits) {
         zel::Variant v;
         readLone(nestedVariants(depth), limits, v);
         EXPECT_EQ(depthOf(v), depth);
       }},
      {"records in lists",
       [](int depth, const zel::ReadLimits& limits) {
         std::unique_ptr<TZELVarValue> v;
         readLone(nestedRecords(depth), limits, v);
         ASSERT_NE(v, nullptr);
       }},
      {"records by reference",
       [](int depth, const zel::ReadLimits& limits) {
         std::string body = recordsByReference(depth);
         const zel::ServiceInfo& svc = IZELVariableManager::Service();
         std::unique_ptr<TZELVariable> v;
         std::vector<zel::ReceivedHeader> headers;
         zel::readResponse(body, zel::serviceCatalogue(), svc, *svc.find("GetVariable"), &v, {}, headers, limits);
         ASSERT_NE(v, nullptr);
         EXPECT_EQ(v->VariableID, 3);
       }},
  };
  for (const int maxDepth : {zel::ReadLimits{}.maxDepth, 7, 8}) {
    zel::ReadLimits limits;
    limits.maxDepth = maxDepth;
    const std::string refused = "The response nests values deeper than " + std::to_string(maxDepth) + " levels";
    for (const Shape& s : shapes) {
      SCOPED_TRACE(std::string(s.name) + ", limit " + std::to_string(maxDepth));
      EXPECT_NO_THROW(s.read(maxDepth, limits));
      expectError<zel::ResponseError>([&] { s.read(maxDepth + 1, limits); }, refused);
    }
  }
  EXPECT_EQ(zel::ReadLimits{}.maxDepth, 200);
}

// The proxy reads its answers with the limits it was given.
TEST(LimitEdges, AProxyReadsWithItsOwnDepthLimit) {
  TestKernel k;
  auto vm = bindTo<IZELVariableManager>(k);
  for (const int maxDepth : {zel::ReadLimits{}.maxDepth, 9}) {
    SCOPED_TRACE(maxDepth);
    if (maxDepth != zel::ReadLimits{}.maxDepth) {
      zel::ReadLimits limits;
      limits.maxDepth = maxDepth;
      vm->Rio().setReadLimits(limits);
    }
    k.reply(Reply::soap(recordsByReference(maxDepth)));
    EXPECT_EQ(vm->GetVariable(3)->VariableID, 3);
    k.reply(Reply::soap(recordsByReference(maxDepth + 1)));
    expectError<zel::ResponseError>([&] { vm->GetVariable(3); },
                                    "The response nests values deeper than " + std::to_string(maxDepth) + " levels");
  }
}

// The proxy's limits bound the XML's shape too (ReadLimits::xml): here elements nested in one
// that nothing reads, the Envelope at level 1, the innermost element at `depth`.
TEST(LimitEdges, AProxyReadsWithItsOwnXmlLimits) {
  const auto answer = [](int depth) {
    std::string deep;
    for (int d = 4; d <= depth; ++d) deep += "<x>";
    for (int d = 4; d <= depth; ++d) deep += "</x>";
    return variableResponse("GetVariable", "<return href=\"#1\"/>" + deep,
                            "<NS2:TZELVariable id=\"1\"><VariableID>3</VariableID></NS2:TZELVariable>");
  };
  TestKernel k;
  auto vm = bindTo<IZELVariableManager>(k);
  zel::ReadLimits limits;
  limits.xml.maxDepth = 12;
  vm->Rio().setReadLimits(limits);
  k.reply(Reply::soap(answer(12)));
  EXPECT_EQ(vm->GetVariable(3)->VariableID, 3);
  k.reply(Reply::soap(answer(13)));
  expectError<zel::ResponseError>([&] { vm->GetVariable(3); },
                                  testing::HasSubstr("Elements nested too deep (the limit is 12)"));
}

// --- how many values: ReadLimits::maxValues and the answer's size ---------------------------

TEST(LimitEdges, ValuesUpToTheBudgetAreReadOneMoreIsRefused) {
  struct Case {
    const char* name;
    std::size_t maxValues;
    std::size_t expectedBytes;
    std::size_t seenBytes;
    std::size_t budget;  // the values that may be made
  };
  const std::size_t all = zel::ReadLimits{}.maxValues;
  const Case cases[] = {
      {"the limit, for a small answer", 10, 0, 0, 10},
      {"a quarter of the announced size and 100000", all, 4000, 0, 101'000},
      {"a quarter of the bytes seen, when more than announced", all, 4000, 400'000, 200'000},
      {"the limit, below what the size allows", 150'000, 1'000'000, 0, 150'000},
      {"the size, below the limit", 400'000, 1'000'003, 0, 350'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zel::ReadLimits limits;
    limits.maxValues = c.maxValues;
    zel::ValueBudget budget(limits, c.expectedBytes);
    if (c.seenBytes != 0) budget.bytesSeen(c.seenBytes);
    std::size_t counted = 0;
    try {
      while (counted < c.budget + 1) {
        budget.count();
        ++counted;
      }
    } catch (const zel::ResponseError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The response holds more values than the client reads (" + std::to_string(c.budget) + ")");
    }
    EXPECT_EQ(counted, c.budget);
  }
  EXPECT_EQ(all, 20'000'000u);
}

TEST(LimitEdges, ListItemsUpToMaxValuesAreReadOneMoreIsRefused) {
  for (const std::size_t maxValues : {std::size_t{1}, std::size_t{40}}) {
    SCOPED_TRACE(maxValues);
    zel::ReadLimits limits;
    limits.maxValues = maxValues;
    auto list = [](std::size_t n) {
      std::string s = "<v>";
      for (std::size_t i = 0; i < n; ++i) s += "<item>" + std::to_string(i + 1) + "</item>";
      return s + "</v>";
    };
    TVariableIDs ids;
    readLone(list(maxValues), limits, ids);
    EXPECT_EQ(ids.size(), maxValues);
    EXPECT_EQ(ids.back(), maxValues);
    expectError<zel::ResponseError>(
        [&] { readLone(list(maxValues + 1), limits, ids); },
        "The response holds more values than the client reads (" + std::to_string(maxValues) + ")");
  }
}

// --- the HTTP answer: HttpLimits ------------------------------------------------------------

// A GetKernelVersion answer whose head (status line to the blank line) is `headBytes` long.
std::string answerWithHead(std::size_t headBytes, int version) {
  const std::string body = versionResponse(version);
  const std::string start =
      "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  const std::string fillerName = "X-Filler: ";
  const std::size_t fixed = start.size() + fillerName.size() + 2 + 2;  // the filler's line end, the blank line
  if (headBytes < fixed) throw std::logic_error("head too short for its lines");
  return start + fillerName + std::string(headBytes - fixed, 'f') + "\r\n\r\n" + body;
}

// A GetKernelVersion answer whose body is `bodyBytes` long (white space before the envelope's
// end), with a Content-Length or in chunks.
std::string answerWithBody(std::size_t bodyBytes, int version, bool chunked) {
  std::string body = versionResponse(version);
  const std::size_t end = body.rfind("</SOAP-ENV:Envelope>");
  if (bodyBytes < body.size()) throw std::logic_error("body too short for the answer");
  body.insert(end, std::string(bodyBytes - body.size(), ' '));
  if (!chunked)
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
  std::string raw = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::size_t half = body.size() / 2;
  for (const std::string_view piece : {std::string_view(body).substr(0, half), std::string_view(body).substr(half)}) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    raw += size;
    raw += piece;
    raw += "\r\n";
  }
  return raw + "0\r\n\r\n";
}

TEST(LimitEdges, AnswersUpToTheHttpLimitsAreReadOneByteMoreIsRefused) {
  struct Case {
    const char* name;
    std::function<std::string(std::size_t bytes, int version)> answer;
    std::function<void(zel::HttpLimits&, std::size_t)> limit;  // sets the limit to test
    std::size_t bytes;
    const char* refusal;
    std::size_t writes = 0;  // the kernel's largest write (0: as few as possible)
  };
  const auto headLimit = [](zel::HttpLimits& l, std::size_t n) { l.maxHeaderBytes = static_cast<std::uint32_t>(n); };
  const auto bodyLimit = [](zel::HttpLimits& l, std::size_t n) { l.maxBodyBytes = n; };
  const auto sized = [](std::size_t n, int v) { return answerWithBody(n, v, false); };
  const auto chunked = [](std::size_t n, int v) { return answerWithBody(n, v, true); };
  const zel::HttpLimits defaults;
  const Case cases[] = {
      {"the head, at the default limit", answerWithHead, nullptr, defaults.maxHeaderBytes, "header limit exceeded"},
      {"the head, at a limit of 1000", answerWithHead, headLimit, 1000, "header limit exceeded"},
      // The parser itself measures only what it has not taken yet: a head that arrives in
      // pieces is measured whole all the same.
      {"the head in writes of 100 bytes, at the default limit", answerWithHead, nullptr, defaults.maxHeaderBytes,
       "header limit exceeded", 100},
      {"the head in writes of 7 bytes, at a limit of 1000", answerWithHead, headLimit, 1000, "header limit exceeded",
       7},
      {"a body with its length, at a limit of 4096", sized, bodyLimit, 4096, "body limit exceeded"},
      {"a chunked body, at a limit of 4096", chunked, bodyLimit, 4096, "body limit exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestKernel k;
    auto sk = bindTo<IZELSimpleKernel>(k);
    if (c.limit) {
      zel::HttpLimits l;
      c.limit(l, c.bytes);
      sk->Rio().connection().setLimits(l);
    }
    k.reply(Reply::bytes(c.answer(c.bytes, 41)).inWritesOf(c.writes));
    EXPECT_EQ(sk->GetKernelVersion(), 41);
    k.reply(Reply::bytes(c.answer(c.bytes + 1, 42)).inWritesOf(c.writes));
    const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
    EXPECT_EQ(std::string(e.what()), c.refusal + networkSuffix(k)) << e.what();
  }
}

// The default body limit, 256 MiB, by the length an answer declares: the limit itself is
// taken (and the answer then breaks off), one byte more is refused at the head.
TEST(LimitEdges, DeclaredLengthAtTheDefaultBodyLimit) {
  const std::uint64_t limit = zel::HttpLimits{}.maxBodyBytes;
  EXPECT_EQ(limit, 256ull << 20);
  struct Case {
    std::uint64_t declared;
    const char* outcome;
  };
  for (const Case& c : {Case{limit, "partial message"}, Case{limit + 1, "body limit exceeded"}}) {
    SCOPED_TRACE(c.declared);
    TestKernel k;
    Reply r =
        Reply::bytes("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(c.declared) +
                     "\r\n\r\n<SOAP-ENV:Envelope");
    r.closeAfter = true;
    k.reply(r);
    auto sk = bindTo<IZELSimpleKernel>(k);
    const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
    EXPECT_EQ(std::string(e.what()), c.outcome + networkSuffix(k));
  }
}

}  // namespace
}  // namespace zeltest
