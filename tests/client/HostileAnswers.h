// Responses that are not what a kernel sends, each with the error it must end in: read by
// HostileXmlTest through a live connection and by ReadInPiecesTest in pieces of every size.
#pragma once

#include "ClientTestSupport.h"

#include <string>
#include <string_view>
#include <vector>

namespace zeltest::hostile {

// Builds a table of answers as plain strings, each with the kind and text of the error expected
// for it. The opening tag here binds the prefixes that the inner parts use, and small helpers
// wrap, reference or nest content around it. The cases move from broken envelopes through
// references, depth and entities to bad values and strict XML rules. Everything is inline, so
// several test programs or sources can include it.
inline const std::string kEnv =
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:NS2=\"urn:UZELTypes\">";

// The inner part is not checked, so a case can leave an element open inside it and get a document
// that is not well-formed.
inline std::string envelope(std::string_view inner) { return kEnv + std::string(inner) + "</SOAP-ENV:Envelope>"; }

// A GetVariable response whose result refers to record 1, with the records given.
inline std::string variableWithRefs(std::string_view refs) {
  return variableResponse("GetVariable", "<return href=\"#1\"/>", refs);
}

// Response covers answers whose XML, structure or references cannot be used, Fault a header block
// that had to be understood, and Conversion a text that does not fit its value.
enum class Kind { Response, Fault, Conversion };

// The cases fill this by position, so the order of the fields matters. An ending of "false, true"
// means that the whole message is compared and GetVariable is called.
struct XmlCase {
  const char* name;
  std::string body;
  Kind kind;
  std::string message;  // the whole message, or its start when prefix is set
  bool prefix = false;
  bool variableCall = false;  // GetVariable instead of GetKernelVersion
};

// Nested elements, built without recursion in the reader's way.
inline std::string nested(std::size_t depth, std::string_view open, std::string_view close,
                          std::string_view core = {}) {
  // Two levels of <V> around 1 give <V><V>1</V></V>, and the reserved size is 2 * (3 + 4) + 1 = 15
  // characters. Reserving first avoids repeated copying at depths of 100000.
  std::string s;
  s.reserve(depth * (open.size() + close.size()) + core.size());
  for (std::size_t i = 0; i < depth; ++i) s += open;
  s += core;
  for (std::size_t i = 0; i < depth; ++i) s += close;
  return s;
}

inline std::vector<XmlCase> xmlCases() {
  std::vector<XmlCase> cases;
  // Shared by three cases that reach the limit in different ways: nested value arrays, nested
  // variants and a chain of references.
  const std::string deeper = "The response nests values deeper than 200 levels";
  cases.push_back({"not XML", "this is not XML at all", Kind::Response, "The response is not XML", true});
  cases.push_back(
      {"unclosed element", envelope("<SOAP-ENV:Body><a>"), Kind::Response, "The response is not XML", true});
  cases.push_back({"wrong document element", "<m:Message xmlns:m=\"urn:other\"/>", Kind::Response,
                   "Dokumentelement http://schemas.xmlsoap.org/soap/envelope/:Envelope erwartet, urn:other:Message "
                   "gefunden"});
  // The local name Envelope is right here and only the namespace differs, so the check has to
  // compare both.
  cases.push_back({"SOAP 1.2 envelope",
                   "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
                   Kind::Response,
                   "Dokumentelement http://schemas.xmlsoap.org/soap/envelope/:Envelope erwartet, "
                   "http://www.w3.org/2003/05/soap-envelope:Envelope gefunden"});
  cases.push_back(
      {"two Bodies", envelope("<SOAP-ENV:Body/><SOAP-ENV:Body/>"), Kind::Response, "Ungültige SOAP-Antwort"});
  cases.push_back({"two Headers", envelope("<SOAP-ENV:Header/><SOAP-ENV:Header/><SOAP-ENV:Body/>"), Kind::Response,
                   "Ungültige SOAP-Antwort"});
  // SOAP asks a receiver to refuse a message when it does not know a block marked this way. The
  // empty Body shows that the header alone is enough for the error, and the message gives the
  // block's name without its prefix.
  cases.push_back({"mustUnderstand header block",
                   envelope("<SOAP-ENV:Header><x:Session xmlns:x=\"urn:x\" SOAP-ENV:mustUnderstand=\"1\">1"
                            "</x:Session></SOAP-ENV:Header><SOAP-ENV:Body/>"),
                   Kind::Fault, "SOAP-Header Session mit Attribut 'mustUnderstand' true wurde nicht behandelt"});
  // The upper-case spelling counts as true as well.
  cases.push_back({"mustUnderstand TRUE",
                   envelope("<SOAP-ENV:Header><x:Lock xmlns:x=\"urn:x\" SOAP-ENV:mustUnderstand=\"TRUE\"/>"
                            "</SOAP-ENV:Header><SOAP-ENV:Body/>"),
                   Kind::Fault, "SOAP-Header Lock mit Attribut 'mustUnderstand' true wurde nicht behandelt"});
  // The first reference resolves to record 1; the missing one sits inside that record. The next
  // case has the missing reference at the result itself.
  cases.push_back({"href to a missing id",
                   variableWithRefs("<NS2:TZELVariable id=\"1\" xsi:type=\"NS2:TZELVariable\">"
                                    "<VariableValue href=\"#99\"/></NS2:TZELVariable>"),
                   Kind::Response, "The response refers to \"#99\", which it does not hold", false, true});
  cases.push_back({"result href to a missing id", variableResponse("GetVariable", "<return href=\"#5\"/>"),
                   Kind::Response, "The response refers to \"#5\", which it does not hold", false, true});
  // Record 1 is still being read when its own field refers to it again.
  cases.push_back({"record referring to itself",
                   variableWithRefs("<NS2:TZELVariable id=\"1\" xsi:type=\"NS2:TZELVariable\">"
                                    "<VariableProfile href=\"#1\"/></NS2:TZELVariable>"),
                   Kind::Response, "The response holds a cyclic reference \"#1\"", false, true});
  // The path is 1, 2, 3 and back to 2. The loop does not include the starting record, so comparing
  // with the first record alone would miss it.
  cases.push_back(
      {"two records referring to each other",
       variableWithRefs("<NS2:TZELVariable id=\"1\"><VariableValue href=\"#2\"/></NS2:TZELVariable>"
                        "<NS2:TZELVarValue id=\"2\"><ValueArray xsi:type=\"SOAP-ENC:Array\"><item href=\"#3\"/>"
                        "</ValueArray></NS2:TZELVarValue>"
                        "<NS2:TZELVarValue id=\"3\"><ValueArray><item href=\"#2\"/></ValueArray></NS2:TZELVarValue>"),
       Kind::Response, "The response holds a cyclic reference \"#2\"", false, true});
  {
    // Each record refers twice to the next: 2^40 reads if references were followed blindly.
    std::string refs = "<NS2:TZELVariable id=\"1\"><VariableValue href=\"#2\"/></NS2:TZELVariable>";
    // Records 2 to 40 refer twice to their successor and record 41 ends the chain. There is no
    // cycle and the depth stays under the limit, so only a count of the values read can stop it.
    for (int i = 2; i <= 41; ++i) {
      const std::string next = i == 41 ? "" : "<item href=\"#" + std::to_string(i + 1) + "\"/>";
      refs += "<NS2:TZELVarValue id=\"" + std::to_string(i) + "\"><ValueArray>" + next + next +
              "</ValueArray></NS2:TZELVarValue>";
    }
    cases.push_back({"references fanning out", variableWithRefs(refs), Kind::Response,
                     "The response holds more values than the client reads", true, true});
  }
  // Each level adds 18 opening and 20 closing characters, about 3.8 MB in all. A reader that
  // recursed without a limit could exhaust the stack.
  cases.push_back({"100000 nested TZELVarValue arrays",
                   variableResponse("GetVariable", "<return><VariableValue>" +
                                                       nested(100'000, "<ValueArray><item>", "</item></ValueArray>") +
                                                       "</VariableValue></return>"),
                   Kind::Response, deeper, false, true});
  cases.push_back(
      {"100000 nested variant arrays",
       variableResponse("GetVariable", "<return><VariableValue><ValueVariant>" + nested(100'000, "<V>", "</V>", "1") +
                                           "</ValueVariant></VariableValue></return>"),
       Kind::Response, deeper, false, true});
  {
    // The records lie side by side in the XML, so the nesting arises only by following references.
    // The last one names record 100000, which does not exist, so the depth limit must take effect
    // before the end of the chain is reached.
    std::string refs = "<NS2:TZELVariable id=\"1\"><VariableValue href=\"#2\"/></NS2:TZELVariable>";
    for (int i = 2; i < 100'000; ++i)
      refs += "<NS2:TZELVarValue id=\"" + std::to_string(i) + "\"><ValueArray><item href=\"#" + std::to_string(i + 1) +
              "\"/></ValueArray></NS2:TZELVarValue>";
    cases.push_back(
        {"100000 records chained by reference", variableWithRefs(refs), Kind::Response, deeper, false, true});
  }
  const std::string dtdMessage = "The response carries a document type declaration";
  // A document type declaration must stand before the root element, so whatever precedes the
  // envelope is cut off and the declaration put in its place.
  cases.push_back({"internal DTD entity",
                   "<!DOCTYPE SOAP-ENV:Envelope [<!ENTITY v \"7\">]>" +
                       versionResponse(0).substr(versionResponse(0).find("<SOAP-ENV:Envelope")),
                   Kind::Response, dtdMessage, true});
  {
    std::string bomb = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    // Each entity repeats the one before it ten times, so lol9 would expand to 10^9 copies of
    // three letters, about 3 GB. The declaration must be refused before anything is expanded.
    for (int i = 1; i <= 9; ++i) {
      bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
      for (int j = 0; j < 10; ++j) bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
      bomb += "\">";
    }
    bomb += "]>" + envelope("<SOAP-ENV:Body><r><return>&lol9;</return></r></SOAP-ENV:Body>");
    cases.push_back({"entity expansion bomb", bomb, Kind::Response, dtdMessage, true});
  }
  // C3 opens a sequence of two bytes but 28 cannot continue it, and FF never occurs in UTF-8.
  cases.push_back({"invalid UTF-8 in a text", soapResponse("GetKernelVersionResponse", "<return>\xC3\x28\xFF</return>"),
                   Kind::Conversion, "The response holds text that is not valid UTF-8", true});
  cases.push_back({"text where a number belongs", soapResponse("GetKernelVersionResponse", "<return>x7</return>"),
                   Kind::Conversion, "'x7' ist kein gültiger Integerwert"});
  cases.push_back({"unknown enumerator in a record field",
                   variableResponse("GetVariable",
                                    "<return><VariableValue><ValueType>vtQuantum</ValueType></VariableValue></return>"),
                   Kind::Conversion, "Ungültiges Eigenschaftselement: vtQuantum", false, true});
  // Not XML, though a lenient parser would take it.
  const auto version = [](std::string_view inner) { return soapResponse("GetKernelVersionResponse", inner); };
  // HTML knows this entity; XML predefines only lt, gt, amp, apos and quot.
  cases.push_back({"an undefined entity", version("<return>&nbsp;7</return>"), Kind::Response,
                   "The response is not XML: Undefined entity &nbsp; at offset ", true});
  // The number is 2^32 + 55, and 55 is the digit 7. With 32-bit arithmetic that wraps, the result
  // would look like a valid 7.
  cases.push_back({"a character reference that wraps to a digit", version("<return>&#4294967351;</return>"),
                   Kind::Response, "The response is not XML: A character reference beyond U+10FFFF at offset ", true});
  cases.push_back({"a prefix not bound", version("<return q:x='1'>7</return>"), Kind::Response,
                   "The response is not XML: Unbound prefix q in q:x at offset ", true});
  // The envelope before it is complete and holds a valid 7, so a reader that stopped at its end
  // would accept the answer.
  cases.push_back({"an element after the envelope", version("<return>7</return>") + "<more/>", Kind::Response,
                   "The response is not XML: Junk after the document element: a second element at offset ", true});
  // The two values contradict each other, so taking either the first or the last would silently
  // decide whether the result is nil.
  cases.push_back({"an attribute written twice", version("<return xsi:nil='true' xsi:nil='false'>7</return>"),
                   Kind::Response, "The response is not XML: Attribute xsi:nil written twice at offset ", true});
  // Well-formed, but beyond the shape the reader takes, in an element nothing reads.
  cases.push_back(
      {"nesting beyond the limit in an ignored element",
       version("<return>7</return><other>" + nested(1001, "<e>", "</e>") + "</other>"), Kind::Response,
       "The response is larger than the reader takes: Elements nested too deep (the limit is 1000) at offset ", true});
  return cases;
}

}  // namespace zeltest::hostile
