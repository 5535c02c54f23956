#include "ZelcallExit.h"

#include "TransportSentence.h"

#include <type_traits>

namespace zel::zelcall {
namespace {

// Whether no kind stands after one it derives from (or after itself): the search below takes
// the first kind that matches, so a later one would never be reached.
constexpr bool mostDerivedFirst(ErrorList<>) { return true; }
template <class First, class... Rest>
constexpr bool mostDerivedFirst(ErrorList<First, Rest...>) {
  return (!std::is_base_of_v<First, Rest> && ...) && mostDerivedFirst(ErrorList<Rest...>{});
}
static_assert(mostDerivedFirst(KnownErrors{}), "each kind once, and a derived kind before its base");

// The code of the first kind on the list that the error is; an error of no kind on it is an
// internal one.
template <class... Kinds>
Exit exitOfFirstKind(const std::exception& error, ErrorList<Kinds...>) noexcept {
  Exit exit = kInternal;
  (void)((dynamic_cast<const Kinds*>(&error) != nullptr ? (exit = exitOfKind<Kinds>(), true) : false) || ...);
  return exit;
}

}  // namespace

int exitCodeOf(const std::exception& error) noexcept { return exitOfFirstKind(error, KnownErrors{}); }

std::string callFailureReport(const std::exception& error, std::string_view host, int port, bool userGiven,
                              std::string_view proxy) {
  if (const auto* e = dynamic_cast<const FaultError*>(&error)) {
    std::string text = "the kernel answered with a fault\nfaultcode: " + e->faultCode() + "\nfaultstring: " + e->what();
    if (!e->faultActor().empty()) text += "\nfaultactor: " + e->faultActor();
    if (!e->detail().empty()) text += "\ndetail: " + e->detail();
    return text;
  }
  if (const auto* e = dynamic_cast<const TransportError*>(&error))
    return transportSentence(*e, host, port, proxy) + ": " + e->what();
  if (dynamic_cast<const Cancelled*>(&error) != nullptr) return cancelledSentence(userGiven) + ": " + error.what();
  if (exitCodeOf(error) == kBadAnswer) return std::string("the kernel's answer cannot be read: ") + error.what();
  return std::string("internal error: ") + error.what();
}

}  // namespace zel::zelcall
