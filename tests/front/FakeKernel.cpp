#include "FakeKernel.h"

#include "SoapView.h"

namespace zeltest {
namespace {

std::string escape(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string typed(std::string_view name, std::string_view xsdType, std::string_view value) {
  return "<" + std::string(name) + " xsi:type=\"xsd:" + std::string(xsdType) + "\">" + escape(value) + "</" +
         std::string(name) + ">";
}

}  // namespace

FakeKernel::FakeKernel() {
  server_.setFallback([this](const Request& r) { return answer(r); });
}

std::vector<std::string> FakeKernel::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::size_t FakeKernel::callCount(std::string_view operation) const {
  std::size_t n = 0;
  for (const std::string& c : calls())
    if (c.substr(0, c.find('(')) == operation) ++n;
  return n;
}

Reply FakeKernel::answer(const Request& request) {
  SoapView view(request.body);
  if (!view.ok()) return Reply::fault("SOAP-ENV:Client", "not XML: " + view.error());
  const std::string op = view.operation().local;
  const std::string service = view.operation().ns.substr(std::string_view("urn:UZELTypes-").size());
  std::map<std::string, std::string> args;
  std::string call = op + "(";
  for (pugi::xml_node a : children(view.operationNode())) {
    if (args.size() > 0) call += ", ";
    args[a.name()] = text(a);
    call += std::string(a.name()) + "=" + text(a);
  }
  call += ")";
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  if (goneAfterProbe && op != "GetKernelVersion") return Reply::soap("").cutAt(Cut::BeforeAnyByte, true);

  const std::string ns = "urn:UZELTypes-" + service;
  auto respond = [&](const std::string& inner) { return Reply::soap(soapResponse(op + "Response", inner, ns)); };
  auto idArg = [&](const char* name) { return static_cast<std::uint16_t>(std::stoul(args[name])); };

  if (op == "GetKernelVersion") return respond(typed("return", "unsignedShort", std::to_string(version)));
  if (op == "GetScriptID" || op == "GetVariableID") {
    const std::string& wanted = args[op == "GetScriptID" ? "ScriptName" : "VarName"];
    if (op == "GetScriptID") {
      for (const auto& [id, s] : scripts)
        if (s.name == wanted) return respond(typed("return", "unsignedShort", std::to_string(id)));
    } else {
      for (const auto& [id, v] : variables)
        if (v.name == wanted) return respond(typed("return", "unsignedShort", std::to_string(id)));
    }
    return Reply::fault("SOAP-ENV:Server", "no object is called '" + wanted + "'");
  }
  if (op == "ScriptExists")
    return respond(typed("return", "boolean", scripts.count(idArg("ScriptID")) ? "true" : "false"));
  if (op == "ExecuteScript") {
    const auto it = scripts.find(idArg("ScriptID"));
    if (it == scripts.end()) return Reply::fault("SOAP-ENV:Server", "script not found");
    return respond(typed("return", "string", it->second.output));
  }
  if (op == "VariableExists")
    return respond(typed("return", "boolean", variables.count(idArg("VariableID")) ? "true" : "false"));
  if (op == "GetVariable") {
    const auto it = variables.find(idArg("VariableID"));
    if (it == variables.end()) return Reply::fault("SOAP-ENV:Server", "variable not found");
    // Inline records, the way other SOAP stacks answer.
    return respond("<return xsi:type=\"ns2:TZELVariable\" xmlns:ns2=\"urn:UZELTypes\">" +
                   typed("VariableID", "unsignedShort", std::to_string(it->first)) +
                   "<VariableValue xsi:type=\"ns2:TZELVarValue\"><ValueType xsi:type=\"ns2:TZELVarType\">" +
                   it->second.type + "</ValueType></VariableValue>" + typed("VariableIsBinary", "boolean", "false") +
                   "</return>");
  }
  if (op.starts_with("WriteVariable")) {
    const std::uint16_t id = idArg("VariableID");
    const auto it = variables.find(id);
    if (it == variables.end() || refuseWrites.count(id) != 0 || "vt" + op.substr(13) != it->second.type)
      return Reply::fault("SOAP-ENV:Server", "write refused");
    it->second.value = args["VarValue"];
    return respond("<return xsi:nil=\"true\"/>");
  }
  return Reply::fault("SOAP-ENV:Server", "operation '" + op + "' is not known here");
}

}  // namespace zeltest
