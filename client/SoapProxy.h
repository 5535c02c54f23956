// The call machinery shared by all service proxies: a call of a table entry becomes one
// SOAP request over the proxy's kept-alive connection, and its response the result.
#pragma once

#include "client/auth/Credentials.h"
#include "client/base/Errors.h"
#include "client/http/ConnectionSettings.h"
#include "client/http/Endpoint.h"
#include "client/soap/CallSlots.h"
#include "client/types/Service.h"
#include "client/types/TypeCatalogue.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class HttpConnection;

class SoapProxy {
 public:
  // The catalogue names the types a response may carry beyond the table entry's own (derived
  // records, header records); it outlives the proxy.
  SoapProxy(ServiceRef service, const TypeCatalogue& catalogue);
  virtual ~SoapProxy();
  SoapProxy(const SoapProxy&) = delete;
  SoapProxy& operator=(const SoapProxy&) = delete;

  // Parses the address at once (TransportError "Ungültige URL ..." when it is not an absolute
  // http or https URL) and closes an open connection.
  void SetURL(std::string_view url);
  [[nodiscard]] const Endpoint& endpoint() const;
  [[nodiscard]] const ServiceInfo& service() const { return service_(); }
  // The connection's settings; they stay when the address changes. Each throws
  // TransportError "The proxy has no endpoint" before SetURL.
  void setTimeouts(const Timeouts& t);
  [[nodiscard]] const Timeouts& timeouts();
  void setLimits(const HttpLimits& limits);
  void setCredentialPrompt(CredentialPrompt prompt);
  void setTrace(TraceSink sink);
  // The connection itself, for the runtime's own code (client/http/HttpConnection.h).
  HttpConnection& connection();

  // Calls an operation through its compile-time handle, which names its table row: input
  // arguments by value or const reference, input records as const pointers (null for none),
  // in-out values by reference. The compiler checks them against the operation's signature.
  template <auto Method, class... A>
  typename Op<Method>::Result call(const Op<Method>& op, A&&... args);

  // The same, for callers that know the types only at run time (one Argument per parameter).
  void invoke(const OperationInfo& op, std::span<const Argument> args, void* resultSlot);

  // Header records to send with the next request; the list does not own them.
  void SendHeader(const TypeInfo& type, const void* object);
  // Takes the first received header record of that type out of the inbound list.
  std::optional<AnyValue> TakeReceivedHeader(const TypeInfo& type);

  std::function<void(std::string_view operation, std::string_view request)> OnBeforeExecute;
  std::function<void(std::string_view operation, std::string_view response)> OnAfterExecute;

  // The bounds this proxy reads its answers within, the XML's shape included; the defaults
  // suit every answer a kernel gives.
  void setReadLimits(const ReadLimits& limits) { readLimits_ = limits; }

 protected:
  // Runs right after the outbound header list was emptied, after every exchange.
  virtual void afterExchange() {}
  [[nodiscard]] bool isOutbound(const void* object) const;

 private:
  template <class A>
  static Argument toArgument(A& arg);
  // Sends the call and hands back its result, typed.
  template <class R, std::size_t N>
  R invokeTyped(const OperationInfo& op, const std::array<Argument, N>& argv);
  // The row of a handle of this proxy's service (UsageError for another service's handle).
  const OperationInfo& operationAt(ServiceRef owner, std::size_t row) const;

  ServiceRef service_;
  const TypeCatalogue* catalogue_;
  std::unique_ptr<HttpConnection> connection_;
  std::vector<HeaderOut> outbound_;
  std::vector<ReceivedHeader> inbound_;
  ReadLimits readLimits_;
};

template <class A>
Argument SoapProxy::toArgument(A& arg) {
  using T = std::remove_cvref_t<A>;
  if constexpr (std::is_pointer_v<T>)
    return Argument{nullptr, arg};
  else
    return Argument{const_cast<void*>(static_cast<const void*>(&arg)), nullptr};
}

template <class R, std::size_t N>
R SoapProxy::invokeTyped(const OperationInfo& op, const std::array<Argument, N>& argv) {
  if constexpr (std::is_void_v<R>) {
    invoke(op, argv, nullptr);
  } else {
    R result{};
    invoke(op, argv, &result);
    return result;
  }
}

template <auto Method, class... A>
typename Op<Method>::Result SoapProxy::call(const Op<Method>& /*handle: its type names the row*/, A&&... args) {
  using Traits = typename Op<Method>::Traits;
  static_assert(sizeof...(A) == Traits::arity, "the call has not as many arguments as the operation");
  static_assert([]<class... P>(std::tuple<P...>*) { return (std::is_same_v<SlotOf<A>, SlotOf<P>> && ...); }(
                    static_cast<typename Traits::Params*>(nullptr)),
                "an argument does not fit the operation's parameter");
  const OperationInfo& op = operationAt(&Traits::Interface::Service, Op<Method>::row());
  return invokeTyped<typename Op<Method>::Result>(op, std::array<Argument, sizeof...(A)>{toArgument(args)...});
}

}  // namespace zel
