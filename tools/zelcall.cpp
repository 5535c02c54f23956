// zelcall: calls any operation of any kernel service from a shell. Everything it knows about
// the services comes from the registry's tables, so a new table entry is callable at once.
#include "JsonValues.h"

#include "client/Errors.h"
#include "client/Registry.h"
#include "client/SoapWriter.h"
#include "client/UZELKernel.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Never renumbered: scripts depend on them.
enum Exit : int { kOk = 0, kFault = 1, kUsage = 2, kTransport = 3, kBadAnswer = 4 };

// usageError prints this text up to its first blank line, so the synopsis has to stay at the top
// with no blank line inside it.
constexpr const char* kUsageText = R"(usage: zelcall [-H host] [-P port] [--instance N] SERVICE OPERATION [NAME=VALUE ...]
       zelcall --list [SERVICE]
       zelcall --help

Calls OPERATION of the kernel service SERVICE (an interface name such as IZELVariableManager)
at http://HOST:PORT/soap/SERVICE and prints the outcome as one JSON object on one line:
  {"result": <the result, null when the operation has none>, "<in-out parameter>": <its value>, ...}
in-out parameters follow "result" in declaration order.

Options (before SERVICE):
  -H, --host HOST     the kernel's host (default 127.0.0.1)
  -P, --port PORT     the kernel's port (default 3773)
  --instance N        send the instance ID N (1-65535) in a header, for IZELModule
  --timeout SECONDS   give up when the answer has not begun SECONDS after the request
                      (default 30; a script run with DoWait=true waits without limit);
                      0 for no limit
  --list [SERVICE]    print every operation with its parameter names and types, of all
                      services or of SERVICE; "inout" marks in-out parameters, [wire X]
                      a parameter that travels under another name
  -h, --help          print this text

Arguments: NAME is a parameter's name (declared or wire name); a parameter not given keeps its
zero value (0, false, "", empty list, null record). VALUE is JSON, or @FILE for a file holding
the JSON. A VALUE that is not valid JSON is taken as a string (VarName=Kitchen); for a string
parameter any VALUE that is not a JSON string is taken as the text itself (VarValue=42 sends "42").
  numbers, strings, booleans    42, "text", true
  enumerations                  the enumerator name: VarType=vtInteger
  date-times                    their text: "2024-01-01T00:00:00.000Z", or null
  records                       objects by field name, null for none:
                                Profile='{"ProfileName": "p", "NamedValues": [{"Value": 1, "Name_": "on"}]}'
                                a derived record type is named by "$type"
  lists                         arrays: VariableIDs='[12345, 12346]'
  variants                      null, a JSON scalar, or {"type": "xsd:short", "value": 5}
                                (byte, unsignedByte, short, unsignedShort, int, unsignedInt, long,
                                float, double, boolean, string, dateTime, base64Binary)
  floats                        also "NaN", "INF", "-INF"
Records in the output are objects by field name with absent ones null; values use the same forms.

Exit codes:
  0  success; the JSON object is on stdout
  1  the kernel answered with a fault; fault code, string (and actor and detail when present)
     on stderr
  2  bad arguments: unknown service, operation or parameter, a value that does not convert;
     usage on stderr
  3  transport failure (no connection, HTTP error status); the message on stderr
  4  the kernel's answer could not be read; the message on stderr
)";

// Returns the exit code, so that main can report and leave in one statement.
int usageError(const std::string& message) {
  // The synopsis only; --help has the rest.
  const std::string_view text = kUsageText;
  std::cerr << "zelcall: " << message << "\n\n" << text.substr(0, text.find("\n\n")) << "\n(zelcall --help for more)\n";
  return kUsage;
}

// The wire name is added only where it differs from the declared one, so most of the output stays
// short: "inout A [wire B]: string" against "A: string".
std::string describeParam(const zel::ParamInfo& p) {
  std::string s = p.inOut ? "inout " : "";
  s += p.name;
  if (p.wireName != p.name) s += " [wire " + std::string(p.wireName) + "]";
  return s + ": " + zel::typeDisplayName(p.type());
}

// An operation without a result has a null result entry and gets no ": type" after its
// parentheses.
void listService(const zel::ServiceInfo& service) {
  std::cout << service.name << '\n';
  for (const zel::OperationInfo& op : service.operations) {
    std::cout << "  " << op.name << '(';
    for (std::size_t i = 0; i < op.params.size(); ++i) std::cout << (i ? ", " : "") << describeParam(op.params[i]);
    std::cout << ')';
    if (op.result != nullptr) std::cout << ": " << zel::typeDisplayName(op.result());
    std::cout << '\n';
  }
}

// Accepts a decimal number only when it takes up the whole text and lies in lo to hi. For "80x"
// the end pointer stops at the x and the text is refused. Empty text would read as 0, hence its
// own test. strtol clamps an overflowing number to the limits of long, which the range test
// refuses for the ranges main uses.
std::optional<long> parseNumber(const std::string& text, long lo, long hi) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < lo || v > hi) return std::nullopt;
  return v;
}

// VALUE as JSON, by the rules in the usage text.
zel::Json valueJson(const std::string& given, const zel::TypeInfo& type) {
  std::string text = given;
  // A file's content goes through the same rules as a value typed in place, so a file of plain
  // text becomes a string. A text that itself begins with @ can still be given as a quoted JSON
  // string, because it then starts with the quote.
  if (given.starts_with("@")) {
    std::ifstream in(given.substr(1), std::ios::binary);
    // Thrown as a ConversionError so that main reports an unreadable file like a value that does
    // not convert, with exit code 2.
    if (!in) throw zel::ConversionError("cannot read " + given.substr(1));
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // With exceptions switched off a parse failure gives a discarded value, which is the sign to
  // take the text as a string. For a string parameter 42 parses as a number and is turned back
  // into the text "42", and null likewise becomes the text "null"; for other types the parsed
  // value is kept.
  zel::Json j = zel::Json::parse(text, nullptr, false);
  if (j.is_discarded() || (type.kind == zel::Kind::String && !j.is_string())) return zel::Json(text);
  return j;
}

}  // namespace

// Works in stages: read the options, find the operation in the registry, fill one slot per
// parameter, make the proxy, try out the request, send it and print the slots. Bad arguments are
// reported before anything is sent.
int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 3773;
  std::uint16_t instance = 0;
  std::optional<long> timeoutSeconds;
  // Shared by the option loop and the code after it: when the loop breaks, i stands at SERVICE.
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    // --help and --list act as soon as they are reached, so a bad option before them is still
    // reported, while words after --help are not looked at.
    if (a == "-h" || a == "--help") {
      std::cout << kUsageText;
      return kOk;
    }
    if (a == "--list") {
      // With "zelcall --list A B" argc is 4 and i is 1, so 3 < 4 refuses the second name.
      if (i + 2 < argc) return usageError("--list takes at most one SERVICE");
      if (i + 1 < argc) {
        const zel::ServiceInfo* s = zel::findService(argv[i + 1]);
        if (s == nullptr) return usageError(std::string("no service '") + argv[i + 1] + "'");
        listService(*s);
        return kOk;
      }
      bool first = true;
      for (const zel::ServiceInfo* s : zel::allServices()) {
        if (!first) std::cout << '\n';
        first = false;
        listService(*s);
      }
      return kOk;
    }
    if (a == "-H" || a == "--host" || a == "-P" || a == "--port" || a == "--instance" || a == "--timeout") {
      if (i + 1 >= argc) return usageError(a + " needs a value");
      // Steps onto the value here, and the loop's own ++i then steps past it: for "-P 80 X" i goes
      // from 1 to 2 and then to 3.
      const std::string v = argv[++i];
      if (a == "-H" || a == "--host") {
        host = v;
      } else if (a == "--timeout") {
        timeoutSeconds = parseNumber(v, 0, 2'000'000);
        if (!timeoutSeconds) return usageError("bad time-out '" + v + "'");
      } else if (a == "--instance") {
        const auto n = parseNumber(v, 0, 65535);
        if (!n) return usageError("bad instance ID '" + v + "'");
        instance = static_cast<std::uint16_t>(*n);
      } else {
        const auto n = parseNumber(v, 1, 65535);
        if (!n) return usageError("bad port '" + v + "'");
        port = static_cast<int>(*n);
      }
      continue;
    }
    // Only the first word without a leading dash ends the options. Words after it are not checked
    // for options and are read as OPERATION and arguments.
    if (a.starts_with("-")) return usageError("unknown option '" + a + "'");
    break;
  }
  if (argc - i < 2) return usageError("SERVICE and OPERATION are needed");
  const std::string serviceName = argv[i];
  const std::string operationName = argv[i + 1];
  const zel::ServiceInfo* service = zel::findService(serviceName);
  if (service == nullptr) return usageError("no service '" + serviceName + "' (zelcall --list shows them)");
  const zel::OperationInfo* op = service->find(operationName);
  if (op == nullptr)
    return usageError("no operation '" + operationName + "' in " + serviceName + " (zelcall --list " + serviceName +
                      " shows them)");

  // One slot per parameter at its zero value; the arguments fill some of them.
  std::vector<zel::AnyValue> values;
  // values, given and args all run parallel to op->params: one index means the same parameter in
  // each.
  for (const zel::ParamInfo& p : op->params) values.emplace_back(p.type());
  std::vector<bool> given(op->params.size(), false);
  for (int k = i + 2; k < argc; ++k) {
    const std::string arg = argv[k];
    // The first equals sign splits, so a value may hold more of them: "A=b=c" gives the name A and
    // the value "b=c". An empty name is refused.
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return usageError("'" + arg + "' is not NAME=VALUE");
    const std::string name = arg.substr(0, eq);
    // The size of the list stands for "not found". Declared names are tried first and wire names
    // only when none matched, so a wire name cannot hide another parameter's declared name.
    std::size_t index = op->params.size();
    for (std::size_t p = 0; p < op->params.size(); ++p)
      if (op->params[p].name == name) index = p;
    for (std::size_t p = 0; p < op->params.size() && index == op->params.size(); ++p)
      if (op->params[p].wireName == name) index = p;
    if (index == op->params.size()) {
      std::string names;
      for (const zel::ParamInfo& p : op->params) names += (names.empty() ? "" : ", ") + std::string(p.name);
      return usageError(operationName + " has no parameter '" + name + "' (its parameters: " +
                        (names.empty() ? "none" : names) + ")");
    }
    // The check goes by index and not by the name typed, so giving one parameter by its declared
    // name and again by its wire name is also caught.
    if (given[index]) return usageError("parameter '" + name + "' is given twice");
    given[index] = true;
    const zel::ParamInfo& p = op->params[index];
    try {
      zel::jsonToSlot(valueJson(arg.substr(eq + 1), p.type()), p.type(), values[index].slot(), std::string(p.name));
    } catch (const zel::ConversionError& e) {
      return usageError(e.what());
    }
  }

  // Input records go by the record itself; everything else by its slot.
  std::vector<zel::Argument> args;
  // args holds bare pointers into values, so values must neither grow nor go away until the call
  // is over. An in-out record goes by its slot, because its value is read back from there for the
  // output.
  for (std::size_t p = 0; p < op->params.size(); ++p) {
    const zel::TypeInfo& t = op->params[p].type();
    if (t.kind == zel::Kind::Record && !op->params[p].inOut)
      args.push_back({nullptr, t.recordInfo->slotGet(values[p].slot())});
    else
      args.push_back({values[p].slot(), nullptr});
  }
  // Stays empty for an operation without a result; invoke then gets a null pointer and the output
  // shows null.
  std::optional<zel::AnyValue> result;
  if (op->result != nullptr) result.emplace(op->result());

  // These are globals and have to be set before the proxy is made, since CreateServiceProxy is
  // given no address.
  zel::Host = host;
  zel::Port = port;
  std::shared_ptr<zel::TZELRio> proxy;
  try {
    proxy = zel::CreateServiceProxy(serviceName, instance);
  } catch (const std::exception& e) {
    return usageError(e.what());
  }
  // Without --timeout the proxy keeps its own limits. With it both first-byte limits take the
  // given value, and the remaining ones are written back as they were read.
  if (timeoutSeconds) {
    zel::Timeouts t = proxy->connection().timeouts();
    t.firstByte = t.firstByteWaiting = std::chrono::seconds(*timeoutSeconds);
    proxy->connection().setTimeouts(t);
  }
  // A value that cannot be written (text XML cannot carry) is a bad argument, found before
  // anything is sent; the call's own conversion errors would read as a bad answer.
  try {
    (void)zel::writeRequest(proxy->service(), *op, args);
  } catch (const zel::ConversionError& e) {
    return usageError(e.what());
  }
  // The specific handlers must come before the one for std::exception, which would otherwise take
  // their errors. What reaches that last one counts as an unreadable answer, because the trial
  // writeRequest above has already caught values that cannot be sent.
  try {
    proxy->invoke(*op, args, result ? result->slot() : nullptr);
  } catch (const zel::FaultError& e) {
    std::cerr << "zelcall: the kernel answered with a fault\n"
              << "faultcode: " << e.faultCode() << "\nfaultstring: " << e.what() << '\n';
    if (!e.faultActor().empty()) std::cerr << "faultactor: " << e.faultActor() << '\n';
    if (!e.detail().empty()) std::cerr << "detail: " << e.detail() << '\n';
    return kFault;
  } catch (const zel::TransportError& e) {
    std::cerr << "zelcall: transport failure: " << e.what() << '\n';
    return kTransport;
  } catch (const zel::Cancelled& e) {
    std::cerr << "zelcall: transport failure: " << e.what() << '\n';
    return kTransport;
  } catch (const std::exception& e) {
    std::cerr << "zelcall: the kernel's answer cannot be read: " << e.what() << '\n';
    return kBadAnswer;
  }

  zel::Json out = zel::Json::object();
  // In-out values are read from the same slots that carried the arguments, so they show what the
  // call left there.
  out["result"] = result ? zel::slotToJson(result->type(), result->slot()) : zel::Json(nullptr);
  for (std::size_t p = 0; p < op->params.size(); ++p)
    if (op->params[p].inOut) out[std::string(op->params[p].name)] = zel::slotToJson(op->params[p].type(), values[p].slot());
  // An indent of -1 keeps the object on one line. The replace handler puts U+FFFD for invalid
  // UTF-8, where dump would otherwise throw outside any try block after the call has been made.
  std::cout << out.dump(-1, ' ', false, zel::Json::error_handler_t::replace) << '\n';
  return kOk;
}
