// zelcall: calls any operation of any kernel service from a shell. Everything it knows about
// the services comes from the registry's tables, so a new table entry is callable at once.
#include "BareText.h"
#include "Describe.h"
#include "ErrorJson.h"
#include "StandardStreams.h"
#include "TraceWriter.h"
#include "TransportSentence.h"
#include "ValueError.h"
#include "ZelcallCompletion.h"
#include "ZelcallConnection.h"
#include "ZelcallExit.h"
#include "ZelcallOptions.h"
#include "ZelcallVerbs.h"
#include "client/json/JsonWriter.h"
#include "tools/common/JsonValues.h"
#include "tools/common/ProgramArguments.h"

#include "api/Registry.h"
#include "cli/Suggestion.h"
#include "client/auth/CredentialSources.h"
#include "client/base/Errors.h"
#include "client/http/ProxySettings.h"
#include "client/soap/SoapWriter.h"
#include "client/sys/ConsoleText.h"
#include "kernel/UZELKernel.h"

#include "zel/Version.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace zel::zelcall;
using zel::cli::CommandLineError;

// A message on stderr through the one message writer: readable on a Windows console too, and
// UTF-8, as zelcall holds every text, wherever stderr is redirected.
void tellUser(const std::string& message) {
  zel::writeText(stderr, "zelcall: " + message + "\n", zel::TextEncoding::Utf8Kept);
}

int usageError(const std::string& message) {
  // The synopsis only; --help has the rest.
  tellUser(message + "\n\n" + zel::cli::usageSynopsis(toolDoc()) + "(zelcall --help for more)");
  return kUsage;
}

// --json-errors: the failure on stdout as well, one line of JSON.
void printErrorJson(const std::exception& error, int exitCode, const std::string& message,
                    std::string_view proxy = {}) {
  zel::JsonWriter out(stdout);
  emitErrorJson(out, error, exitCode, message, proxy);
  out.raw("\n");
  out.flush();
}

// Where a VALUE came from: the word itself, a file or standard input.
struct ArgumentText {
  std::string text;
  bool fromFile = false;
};

class ArgumentTextReader {
 public:
  ArgumentText read(const std::string& given) {
    if (!given.starts_with("@")) return {given, false};
    const std::string file = given.substr(1);
    if (file == "-") {
      if (stdinRead_) throw CommandLineError("standard input (@-) can be read only once");
      stdinRead_ = true;
      return {readStandardInput(), true};
    }
    errno = 0;
    std::ifstream in(zel::tools::argumentPath(file), std::ios::binary);
    if (!in)
      throw ValueError("cannot read " + file +
                       (errno != 0 ? ": " + std::error_code(errno, std::generic_category()).message() : ""));
    return {std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), true};
  }

 private:
  bool stdinRead_ = false;
};

// "line 2, column 5: <the parser's words>" for JSON that does not parse.
std::string whereJsonBroke(const std::string& text) {
  try {
    [[maybe_unused]] const zel::Json parsed = zel::Json::parse(text);
  } catch (const zel::Json::parse_error& e) {
    const std::size_t at = e.byte > 0 ? std::min<std::size_t>(e.byte - 1, text.size()) : 0;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at; ++i)
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    std::string detail = e.what();
    // The parser's own text after its position: "syntax error while parsing ...".
    if (const std::size_t column = detail.find(", column "); column != std::string::npos)
      if (const std::size_t colon = detail.find(": ", column); colon != std::string::npos)
        detail = detail.substr(colon + 2);
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ": " + detail;
  }
  return "unreadable";
}

// VALUE as JSON, by the rules of ARGUMENTS in the usage text.
zel::Json valueJson(const ArgumentText& value, const zel::TypeInfo& type, const std::string& name) {
  zel::Json j = zel::Json::parse(value.text, nullptr, false);
  if (type.kind == zel::Kind::String && (j.is_discarded() || !j.is_string())) return zel::Json(value.text);
  if (!j.is_discarded()) return j;
  const std::size_t first = value.text.find_first_not_of(" \t\r\n");
  const bool looksLikeJson =
      first != std::string::npos && std::string_view("{[\"").find(value.text[first]) != std::string_view::npos;
  if (value.fromFile || looksLikeJson) throw ValueError(name + ": bad JSON at " + whereJsonBroke(value.text));
  return zel::Json(value.text);  // a bare word: an enumerator name, or a text the mapping refuses
}

std::size_t findParam(const zel::OperationInfo& op, const std::string& name) {
  for (std::size_t p = 0; p < op.params.size(); ++p)
    if (op.params[p].name == name) return p;
  for (std::size_t p = 0; p < op.params.size(); ++p)
    if (op.params[p].wireName == name) return p;
  return op.params.size();
}

void printList(const std::vector<std::string>& operands) {
  if (operands.size() > 1) throw CommandLineError("--list takes at most one SERVICE");
  if (operands.size() == 1) {
    const zel::ServiceInfo* s = zel::findService(operands[0]);
    if (s == nullptr)
      throw CommandLineError("no service '" + operands[0] + "' (zelcall --describe " + operands[0] +
                             " tells what else it may be)");
    listService(standardOutput(), *s);
    return;
  }
  bool first = true;
  for (const zel::ServiceInfo* s : zel::allServices()) {
    if (!first) standardOutput() << '\n';
    first = false;
    listService(standardOutput(), *s);
  }
}

// The service and the operation the first two operands name.
struct NamedOperation {
  const std::string& serviceName;
  const zel::OperationInfo& op;
};

// The names a word may have been meant as: a verb or a service.
std::vector<std::string_view> serviceNames() {
  std::vector<std::string_view> names = verbNames();
  for (const zel::ServiceInfo* s : zel::allServices()) names.push_back(s->name);
  return names;
}

std::vector<std::string_view> operationNames(const zel::ServiceInfo& service) {
  std::vector<std::string_view> names;
  for (const zel::OperationInfo& op : service.operations) names.push_back(op.name);
  return names;
}

NamedOperation namedOperation(const Settings& settings, const std::vector<std::string>& operands) {
  if (operands.size() < 2) {
    // "--host IZELSimpleKernel GetKernelVersion": the option took the service as its value.
    if (settings.host && zel::findService(*settings.host) != nullptr)
      throw CommandLineError("-H/--host took '" + *settings.host +
                             "' as the kernel's host, so SERVICE and OPERATION are missing: give the host's value");
    throw CommandLineError("SERVICE and OPERATION are needed");
  }
  const std::string& serviceName = operands[0];
  const std::string& operationName = operands[1];
  const zel::ServiceInfo* service = zel::findService(serviceName);
  if (service == nullptr)
    throw CommandLineError("no service '" + serviceName + "'" + zel::cli::didYouMean(serviceName, serviceNames()) +
                           " (zelcall --list shows them)");
  const zel::OperationInfo* op = service->find(operationName);
  if (op == nullptr)
    throw CommandLineError("no operation '" + operationName + "' in " + serviceName +
                           zel::cli::didYouMean(operationName, operationNames(*service)) + " (zelcall --list " +
                           serviceName + " shows them)");
  return {serviceName, *op};
}

// Throws a CommandLineError that names the parameters not given, if any.
void requireAllGiven(const zel::OperationInfo& op, const std::vector<bool>& given) {
  std::string missing;
  std::size_t count = 0;
  for (std::size_t p = 0; p < op.params.size(); ++p)
    if (!given[p]) {
      if (!missing.empty()) missing += ", ";
      missing += '\'';
      missing += op.params[p].name;
      missing += '\'';
      ++count;
    }
  if (count > 0)
    throw CommandLineError(std::string(count == 1 ? "missing parameter " : "missing parameters ") + missing + " of " +
                           std::string(op.name) + " (give each as NAME=VALUE, or --allow-missing to send zero values)");
}

// One value per parameter: its zero value, filled from the NAME=VALUE words.
std::vector<zel::AnyValue> argumentValues(const zel::OperationInfo& op, std::span<const std::string> words,
                                          bool allowMissing) {
  std::vector<zel::AnyValue> values;
  for (const zel::ParamInfo& p : op.params) values.emplace_back(p.type());
  std::vector<bool> given(op.params.size(), false);
  ArgumentTextReader reader;
  for (const std::string& arg : words) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) throw CommandLineError("'" + arg + "' is not NAME=VALUE");
    const std::string name = arg.substr(0, eq);
    const std::size_t index = findParam(op, name);
    if (index == op.params.size()) {
      std::string names;
      std::vector<std::string_view> declared;
      for (const zel::ParamInfo& p : op.params) {
        names += (names.empty() ? "" : ", ") + std::string(p.name);
        declared.push_back(p.name);
      }
      throw CommandLineError(std::string(op.name) + " has no parameter '" + name + "'" +
                             zel::cli::didYouMean(name, declared) +
                             " (its parameters: " + (names.empty() ? "none" : names) + ")");
    }
    if (given[index]) throw CommandLineError("parameter '" + name + "' is given twice");
    given[index] = true;
    const zel::ParamInfo& p = op.params[index];
    try {
      zel::jsonToSlot(valueJson(reader.read(arg.substr(eq + 1)), p.type(), name), p.type(), values[index].slot(),
                      std::string(p.name));
    } catch (const zel::ConversionError& e) {
      throw ValueError(e.what());
    }
  }
  if (!allowMissing) requireAllGiven(op, given);
  return values;
}

// The call's arguments: input records go by the record itself, everything else by its slot.
std::vector<zel::Argument> callArguments(const zel::OperationInfo& op, std::vector<zel::AnyValue>& values) {
  std::vector<zel::Argument> args;
  for (std::size_t p = 0; p < op.params.size(); ++p) {
    const zel::TypeInfo& t = op.params[p].type();
    if (t.kind == zel::Kind::Record && !op.params[p].inOut)
      args.push_back({nullptr, t.recordInfo->slotGet(values[p].slot())});
    else
      args.push_back({values[p].slot(), nullptr});
  }
  return args;
}

// The proxy of the service at the target, with the time-out and the credentials' prompt the
// options ask for.
std::shared_ptr<zel::TZELRio> serviceProxy(const Settings& settings, const Target& target,
                                           const std::string& serviceName) {
  std::shared_ptr<zel::TZELRio> proxy;
  try {
    proxy = zel::CreateServiceProxy(target.host, target.port, serviceName, settings.instance);
  } catch (const std::exception& e) {
    throw CommandLineError(e.what());
  }
  configureProxy(*proxy, settings, nullptr);
  return proxy;
}

// The proxy server the call's connection went to, as the connection chose it (the same
// settings, asked for the same host); empty when it went to the kernel directly.
std::string proxyOf(zel::TZELRio& proxy) {
  const std::optional<zel::ProxyServer> server = zel::proxyFor(proxy.endpoint().host);
  return server ? proxyAddress(*server) : std::string();
}

// A value that cannot be written (text XML cannot carry) is a bad argument, found before
// anything is sent; the call's own conversion errors would read as a bad answer.
void requireWritable(const zel::ServiceInfo& service, const zel::OperationInfo& op,
                     const std::vector<zel::Argument>& args) {
  try {
    (void)zel::writeRequest(service, op, args);
  } catch (const zel::ConversionError& e) {
    throw ValueError(e.what());
  }
}

// --raw prints a result with a bare form; an operation whose result is a record or a list, or
// that has none, is refused before anything is sent: a write must not happen for output that
// cannot be given.
void requireBareResult(const zel::OperationInfo& op) {
  const std::string name(op.name);
  if (op.result == nullptr)
    throw CommandLineError("--raw prints the result alone, and " + name + " has none (leave --raw out)");
  const zel::TypeInfo& type = op.result();
  if (type.kind == zel::Kind::Record || type.kind == zel::Kind::List)
    throw CommandLineError("--raw prints a string, number or boolean bare, and the result of " + name + " is " +
                           zel::typeDisplayName(type) + " (leave --raw out for its JSON)");
}

// --raw: the result alone, bare, and a newline.
void printBare(const zel::AnyValue& result, zel::JsonLayout layout) {
  const std::string text = zel::bareText(zel::slotToJson(result.type(), result.slot()), layout) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// The answer as one JSON object on stdout: the result, then each in-out value by its name.
// Written as it is walked: no second copy of a large answer.
void printAnswer(const Settings& settings, const zel::OperationInfo& op, const std::optional<zel::AnyValue>& result,
                 const std::vector<zel::AnyValue>& values) {
  const zel::JsonLayout layout = settings.pretty ? zel::JsonLayout::Indented : zel::JsonLayout::Compact;
  if (settings.raw && result) return printBare(*result, layout);
  zel::JsonWriter out(stdout, layout);
  out.beginObject();
  out.key("result");
  if (result)
    zel::emitSlot(out, result->type(), result->slot());
  else
    out.null();
  for (std::size_t p = 0; p < op.params.size(); ++p) {
    if (!op.params[p].inOut) continue;
    out.key(op.params[p].name);
    zel::emitSlot(out, op.params[p].type(), values[p].slot());
  }
  out.endObject();
  out.raw("\n");
  out.flush();
}

int call(const Settings& settings, const std::vector<std::string>& operands) {
  const auto [serviceName, op] = namedOperation(settings, operands);
  if (settings.raw) requireBareResult(op);
  std::vector<zel::AnyValue> values = argumentValues(op, std::span(operands).subspan(2), settings.allowMissing);
  const std::vector<zel::Argument> args = callArguments(op, values);
  std::optional<zel::AnyValue> result;
  if (op.result != nullptr) result.emplace(op.result());

  const Target target = resolveTarget(settings, std::getenv("ZEL_HOST"), std::getenv("ZEL_PORT"));
  const std::shared_ptr<zel::TZELRio> proxy = serviceProxy(settings, target, serviceName);
  TraceWriter trace(&standardError);
  if (settings.trace)
    proxy->setTrace([&trace](zel::TraceEvent event, std::string_view bytes) { trace.write(event, bytes); });
  requireWritable(proxy->service(), op, args);
  try {
    proxy->invoke(op, args, result ? result->slot() : nullptr);
    trace.finish();
  } catch (const std::exception& e) {
    trace.finish();
    const std::string proxyServer = proxyOf(*proxy);
    const std::string report = callFailureReport(e, target.host, target.port, settings.user.has_value(), proxyServer);
    tellUser(report);
    if (settings.jsonErrors) printErrorJson(e, exitCodeOf(e), report, proxyServer);
    return exitCodeOf(e);
  }
  printAnswer(settings, op, result, values);
  return kOk;
}

int run(std::span<char* const> arguments) {
  std::vector<std::string> operands;
  const Settings settings = parseCommandLine(arguments, operands);
  switch (settings.mode) {
    case Mode::Help:
      zel::cli::writeHelp(standardOutput(), toolDoc());
      return kOk;
    case Mode::Version:
      std::fputs(("zelcall " + std::string(zel::kVersion) + "\n").c_str(), stdout);
      return kOk;
    case Mode::List:
      printList(operands);
      return kOk;
    case Mode::Describe:
      if (!operands.empty()) throw CommandLineError("--describe takes one NAME and no other words");
      describe(standardOutput(), settings.describeName);
      return kOk;
    case Mode::Completion: {
      const auto shell = shellNamed(settings.shell);
      if (!shell) throw CommandLineError("no completion for the shell '" + settings.shell + "' (bash, zsh or fish)");
      writeCompletion(standardOutput(), *shell, optionDocs());
      return kOk;
    }
    case Mode::Call:
      break;
  }
  // A verb is a word that is no service's name; everything else is a generic call.
  if (!operands.empty() && zel::findService(operands[0]) == nullptr)
    if (const std::optional<Verb> verb = verbNamed(operands[0]))
      return runVerb(*verb, std::span(operands).subspan(1), settings,
                     resolveTarget(settings, std::getenv("ZEL_HOST"), std::getenv("ZEL_PORT")), stdout, tellUser);
  requireVerbOptions(std::nullopt, settings);
  return call(settings, operands);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  std::vector<char*> arguments;
  // A failure that ends zelcall here goes to stdout too when the words ask for it (they may not
  // have parsed).
  const auto json = [&](const std::exception& error, int exitCode, const std::string& message) {
    if (asksForJsonErrors(arguments)) printErrorJson(error, exitCode, message);
    return exitCode;
  };
  try {
    words = zel::utf8Arguments(argc, argv);
    arguments = zel::tools::argumentPointers(words);
    return run(arguments);
  } catch (const ValueError& e) {
    tellUser(e.what());
    return json(e, kUsage, e.what());
  } catch (const CommandLineError& e) {
    return json(e, usageError(e.what()), e.what());
  } catch (const std::exception& e) {
    // Whatever else ends zelcall is its own or the library's mistake, never the kernel's.
    const std::string message = std::string("internal error: ") + e.what();
    tellUser(message);
    return json(e, kInternal, message);
  }
}
