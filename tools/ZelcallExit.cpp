/*
 * Turns the exception that ended a call into an exit code and a message. The code comes from a
 * table searched by the error's kind text, the message mostly from casts to the classes that carry
 * extra data. The message function also asks for the exit code to recognise an unreadable answer,
 * so a change to the table can change the wording as well.
 */
#include "ZelcallExit.h"

#include "TransportSentence.h"
#include "ZelcallOptions.h"

#include "client/Errors.h"

namespace zel::zelcall {
namespace {

// By the error's kind, so that a kind added to the library is an internal error until it has
// an entry here.
constexpr struct {
  std::string_view kind;
  Exit exit;
} kExitOfKind[] = {
    {"FaultError", kFault},    {"CommandLineError", kUsage},  {"TransportError", kTransport},
    {"Cancelled", kTransport}, {"ResponseError", kBadAnswer}, {"ConversionError", kBadAnswer},
};

}  // namespace

int exitCodeOf(const std::exception& error) noexcept {
  if (const auto* e = dynamic_cast<const Error*>(&error))
    for (const auto& entry : kExitOfKind)
      if (entry.kind == e->kind()) return entry.exit;
  // Reached by exceptions that are not a zel Error and by kinds without a table entry, such as
  // UsageError.
  return kInternal;
}

std::string callFailureReport(const std::exception& error, std::string_view host, int port, bool userGiven) {
  if (const auto* e = dynamic_cast<const FaultError*>(&error)) {
    std::string text = "the kernel answered with a fault\nfaultcode: " + e->faultCode() + "\nfaultstring: " + e->what();
    // The actor and detail lines appear only when the fault carries them; the first three lines
    // are printed even if a text is empty.
    if (!e->faultActor().empty()) text += "\nfaultactor: " + e->faultActor();
    if (!e->detail().empty()) text += "\ndetail: " + e->detail();
    return text;
  }
  if (const auto* e = dynamic_cast<const TransportError*>(&error))
    return transportSentence(*e, host, port) + ": " + e->what();
  if (dynamic_cast<const Cancelled*>(&error) != nullptr) return cancelledSentence(userGiven) + ": " + error.what();
  if (exitCodeOf(error) == kBadAnswer) return std::string("the kernel's answer cannot be read: ") + error.what();
  return std::string("internal error: ") + error.what();
}

}  // namespace zel::zelcall
