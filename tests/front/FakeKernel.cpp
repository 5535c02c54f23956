/*
 * Answers SOAP requests from in-memory maps of variables and scripts, through a fallback handler
 * installed on the test server. A request is decoded into a Call, recorded as text, checked
 * against the settings for lost connections, and then passed to the function that kHandlers lists
 * for its operation. Those functions read and change the public maps directly and reply in the
 * namespace the request came in. The mutex guards the list of recorded calls but not the maps, so
 * a test fills the maps before requests arrive.
 */
#include "FakeKernel.h"

#include "SoapView.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zeltest {
namespace {

// A bare carriage return would reach the reader as a line feed after XML line-end normalisation,
// so it travels as a character reference. Quotes stay as they are, since the text goes between
// tags and not into an attribute.
std::string escape(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string typed(std::string_view name, std::string_view xsdType, std::string_view value) {
  return "<" + std::string(name) + " xsi:type=\"xsd:" + std::string(xsdType) + "\">" + escape(value) + "</" +
         std::string(name) + ">";
}

// One decoded call: the operation, its arguments, and the answer in the service's namespace.
struct Call {
  std::string op;
  std::string ns;
  std::map<std::string, std::string> args;

  [[nodiscard]] Reply respond(const std::string& inner) const {
    return Reply::soap(soapResponse(op + "Response", inner, ns));
  }
  // A missing or non-numeric argument makes std::stoul throw; it does not pass as ID 0.
  [[nodiscard]] std::uint16_t id(const std::string& name) const {
    const auto it = args.find(name);
    return static_cast<std::uint16_t>(std::stoul(it == args.end() ? std::string() : it->second));
  }
  [[nodiscard]] std::string arg(const std::string& name) const {
    const auto it = args.find(name);
    return it == args.end() ? std::string() : it->second;
  }
};

using Handler = Reply (*)(FakeKernel&, const Call&);

Reply unsignedShort(const Call& c, std::uint16_t value) {
  return c.respond(typed("return", "unsignedShort", std::to_string(value)));
}
Reply boolean(const Call& c, bool value) { return c.respond(typed("return", "boolean", value ? "true" : "false")); }

// The ID of the object with the name in the argument.
template <class Objects>
Reply idByName(const Objects& objects, const Call& c, const std::string& argument) {
  // The map is walked in ascending ID order, so of two objects with the same name the lower ID is
  // returned. The comparison is exact, including case.
  const std::string wanted = c.arg(argument);
  for (const auto& [id, object] : objects)
    if (object.name == wanted) return unsignedShort(c, id);
  return Reply::fault("SOAP-ENV:Server", "no object is called '" + wanted + "'");
}

Reply getKernelVersion(FakeKernel& k, const Call& c) { return unsignedShort(c, k.version); }
Reply getScriptID(FakeKernel& k, const Call& c) { return idByName(k.scripts, c, "ScriptName"); }
Reply getVariableID(FakeKernel& k, const Call& c) { return idByName(k.variables, c, "VarName"); }
Reply scriptExists(FakeKernel& k, const Call& c) { return boolean(c, k.scripts.count(c.id("ScriptID")) != 0); }
Reply variableExists(FakeKernel& k, const Call& c) { return boolean(c, k.variables.count(c.id("VariableID")) != 0); }

Reply executeScript(FakeKernel& k, const Call& c) {
  const auto it = k.scripts.find(c.id("ScriptID"));
  if (it == k.scripts.end()) return Reply::fault("SOAP-ENV:Server", "script not found");
  return c.respond(typed("return", "string", it->second.output));
}

// Reports the ID and the type but leaves the stored value out; a test that wants the written value
// reads it from the variables map.
Reply getVariable(FakeKernel& k, const Call& c) {
  const auto it = k.variables.find(c.id("VariableID"));
  if (it == k.variables.end()) return Reply::fault("SOAP-ENV:Server", "variable not found");
  // Inline records, the way other SOAP stacks answer.
  return c.respond("<return xsi:type=\"ns2:TZELVariable\" xmlns:ns2=\"urn:UZELTypes\">" +
                   typed("VariableID", "unsignedShort", std::to_string(it->first)) +
                   "<VariableValue xsi:type=\"ns2:TZELVarValue\"><ValueType xsi:type=\"ns2:TZELVarType\">" +
                   it->second.type + "</ValueType></VariableValue>" + typed("VariableIsBinary", "boolean", "false") +
                   "</return>");
}

// WriteVariable<Type>: only to a variable of that type ("vt<Type>") that takes writes.
Reply writeVariable(FakeKernel& k, const Call& c) {
  const std::uint16_t id = c.id("VariableID");
  const auto it = k.variables.find(id);
  // For WriteVariableInteger, dropping the first 13 characters leaves "Integer", so the wanted
  // type is "vtInteger". A vtVariant or vtArray variable therefore matches none of the writes in
  // kHandlers.
  const std::string type = "vt" + c.op.substr(std::string_view("WriteVariable").size());
  // The end() test has to come first, because the type test dereferences the iterator.
  if (it == k.variables.end() || k.refuseWrites.count(id) != 0 || type != it->second.type)
    return Reply::fault("SOAP-ENV:Server", "write refused");
  it->second.value = c.arg("VarValue");
  return c.respond("<return xsi:nil=\"true\"/>");
}

// What the kernel answers, by operation; anything else is a fault.
const std::map<std::string, Handler, std::less<>> kHandlers = {
    {"GetKernelVersion", getKernelVersion},
    {"GetScriptID", getScriptID},
    {"GetVariableID", getVariableID},
    {"ScriptExists", scriptExists},
    {"ExecuteScript", executeScript},
    {"VariableExists", variableExists},
    {"GetVariable", getVariable},
    {"WriteVariableBoolean", writeVariable},
    {"WriteVariableInteger", writeVariable},
    {"WriteVariableFloat", writeVariable},
    {"WriteVariableString", writeVariable},
};

}  // namespace

// The handler keeps a pointer to this object. The server is the last member declared, so it is
// destroyed before the mutex and the list that the handler uses.
FakeKernel::FakeKernel() {
  server_.setFallback([this](const Request& r) { return answer(r); });
}

std::vector<std::string> FakeKernel::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// Compares the whole name before the parenthesis, so "GetVariable" does not count GetVariableID.
// It locks through calls(), so it must not be called with the mutex held.
std::size_t FakeKernel::callCount(std::string_view operation) const {
  std::size_t n = 0;
  for (const std::string& c : calls())
    if (c.substr(0, c.find('(')) == operation) ++n;
  return n;
}

Reply FakeKernel::answer(const Request& request) {
  SoapView view(request.body);
  // A body that does not parse is answered here and leaves no entry in the recorded calls.
  if (!view.ok()) return Reply::fault("SOAP-ENV:Client", "not XML: " + view.error());
  Call c;
  c.op = view.operation().local;
  c.ns = view.operation().ns;
  std::string call = c.op + "(";
  for (pugi::xml_node a : children(view.operationNode())) {
    if (c.args.size() > 0) call += ", ";
    c.args[a.name()] = text(a);
    call += std::string(a.name()) + "=" + text(a);
  }
  call += ")";
  std::size_t nthOfItsOperation = 0;
  {
    // Recording and counting share one lock, so two simultaneous calls of an operation cannot get
    // the same number. The count includes the call just added and so starts at 1, which is why the
    // default dropAtCall of 0 never matches.
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    for (const std::string& earlier : calls_) nthOfItsOperation += earlier.starts_with(c.op + "(") ? 1 : 0;
  }
  if (c.op == dropOperation && nthOfItsOperation == dropAtCall) return Reply::soap("").cutAt(Cut::BeforeAnyByte);
  if (goneAfterProbe && c.op != "GetKernelVersion") return Reply::soap("").cutAt(Cut::BeforeAnyByte, true);
  const auto handler = kHandlers.find(c.op);
  if (handler == kHandlers.end()) return Reply::fault("SOAP-ENV:Server", "operation '" + c.op + "' is not known here");
  return handler->second(*this, c);
}

}  // namespace zeltest
