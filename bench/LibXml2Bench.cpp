// libxml2 in the two forms that take the body in pieces: the xmlTextReader pulling through a read
// callback that hands out at most one 64 KiB piece a call (the reader has no push entry; it asks
// for its own sizes, and the call count is reported), and the SAX push parser fed 64 KiB pieces
// through xmlParseChunk (not whole: a chunk over 10 MB is refused as "Huge input lookup" without
// XML_PARSE_HUGE), once with SAX2 (namespaces resolved by libxml2) and once with the SAX1
// handlers (namespace processing off, as expat runs). All of libxml2's memory goes through the
// counted heap (xmlMemSetup before its first use).
#include "ParseTally.h"
#include "VariablesResponse.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>

namespace {

const char* text(const xmlChar* value) { return reinterpret_cast<const char*>(value); }

void useCountedHeap() {
  static const bool done = [] {
    xmlMemSetup(bench::countedFree, bench::countedMalloc, bench::countedRealloc, bench::countedStrdup);
    xmlInitParser();
    return true;
  }();
  benchmark::DoNotOptimize(done);
}

// The body as the network would hand it over: never more than one piece a read.
struct Feed {
  const std::string& body;
  std::size_t at = 0;
  std::int64_t reads = 0;
};

int readPiece(void* context, char* buffer, int size) {
  auto& feed = *static_cast<Feed*>(context);
  const std::size_t n = std::min({static_cast<std::size_t>(size), bench::kPieceSize, feed.body.size() - feed.at});
  std::memcpy(buffer, feed.body.data() + feed.at, n);
  feed.at += n;
  ++feed.reads;
  return static_cast<int>(n);
}

void BM_LibXml2Reader(benchmark::State& state) {
  useCountedHeap();
  const std::string& body = variablesResponse();
  bench::ParseTally tally;
  bench::PeakGrowth memory;
  std::int64_t reads = 0;
  for (auto _ : state) {
    tally = {};
    memory = {};
    Feed feed{body};
    xmlTextReaderPtr reader = xmlReaderForIO(readPiece, nullptr, &feed, nullptr, nullptr, XML_PARSE_NONET);
    int status = 0;
    while ((status = xmlTextReaderRead(reader)) == 1) {
      switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT:
          tally.element(text(xmlTextReaderConstLocalName(reader)));
          benchmark::DoNotOptimize(xmlTextReaderConstNamespaceUri(reader));
          while (xmlTextReaderMoveToNextAttribute(reader) == 1) tally.attribute(text(xmlTextReaderConstValue(reader)));
          break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
          const char* value = text(xmlTextReaderConstValue(reader));
          tally.text(value, std::strlen(value));
          break;
        }
        default:
          break;
      }
    }
    xmlFreeTextReader(reader);
    reads = feed.reads;
    if (status != 0) state.SkipWithError("the reader failed");
  }
  bench::report(state, body, tally, memory);
  state.counters["reads"] = static_cast<double>(reads);
}
BENCHMARK(BM_LibXml2Reader)->Unit(benchmark::kMillisecond);

void XMLCALL onStartNs(void* user, const xmlChar* localName, const xmlChar*, const xmlChar*, int namespaces,
                       const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
  auto& tally = *static_cast<bench::ParseTally*>(user);
  tally.element(text(localName));
  tally.attributes += namespaces;
  // Five pointers an attribute: local name, prefix, URI, value start, value end.
  for (int i = 0; i < attributeCount; ++i) tally.attribute(text(attributes[i * 5 + 3]));
}

void XMLCALL onEndNs(void* user, const xmlChar*, const xmlChar*, const xmlChar*) { benchmark::DoNotOptimize(user); }

void XMLCALL onStart(void* user, const xmlChar* name, const xmlChar** attributes) {
  auto& tally = *static_cast<bench::ParseTally*>(user);
  tally.element(text(name));
  if (attributes != nullptr)
    for (; *attributes != nullptr; attributes += 2) tally.attribute(text(attributes[1]));
}

void XMLCALL onEnd(void* user, const xmlChar*) { benchmark::DoNotOptimize(user); }

void XMLCALL onText(void* user, const xmlChar* data, int size) {
  static_cast<bench::ParseTally*>(user)->text(text(data), static_cast<std::size_t>(size));
}

xmlSAXHandler saxHandler(bool namespaces) {
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.characters = onText;
  handler.ignorableWhitespace = onText;
  if (namespaces) {
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStartNs;
    handler.endElementNs = onEndNs;
  } else {
    handler.initialized = 1;
    handler.startElement = onStart;
    handler.endElement = onEnd;
  }
  return handler;
}

void pushPieces(benchmark::State& state, bool namespaces) {
  useCountedHeap();
  const std::string& body = variablesResponse();
  xmlSAXHandler handler = saxHandler(namespaces);
  bench::ParseTally tally;
  bench::PeakGrowth memory;
  const std::size_t piece = bench::pieceSize(state, body);
  for (auto _ : state) {
    tally = {};
    memory = {};
    xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handler, &tally, nullptr, 0, nullptr);
    xmlCtxtUseOptions(parser, XML_PARSE_NONET);
    for (std::size_t at = 0; at < body.size(); at += piece) {
      const std::size_t size = std::min(piece, body.size() - at);
      xmlParseChunk(parser, body.data() + at, static_cast<int>(size), 0);
    }
    xmlParseChunk(parser, nullptr, 0, 1);
    if (parser->wellFormed == 0) {
      const xmlError* error = xmlCtxtGetLastError(parser);
      state.SkipWithError(error != nullptr && error->message != nullptr ? error->message : "the push parser failed");
    }
    xmlFreeParserCtxt(parser);
  }
  bench::report(state, body, tally, memory);
}

void BM_LibXml2PushSax2(benchmark::State& state) { pushPieces(state, true); }
BENCHMARK(BM_LibXml2PushSax2)->ArgName("piece")->Arg(bench::kPieceSize)->Unit(benchmark::kMillisecond);

void BM_LibXml2PushSax1(benchmark::State& state) { pushPieces(state, false); }
BENCHMARK(BM_LibXml2PushSax1)->ArgName("piece")->Arg(bench::kPieceSize)->Unit(benchmark::kMillisecond);

}  // namespace
