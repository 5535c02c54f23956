#include "SoapProxy.h"

#include "client/http/HttpConnection.h"
#include "client/soap/SoapReader.h"
#include "client/soap/SoapWriter.h"

#include <algorithm>

namespace zel {

SoapProxy::SoapProxy(ServiceRef serviceRef, const TypeCatalogue& catalogue)
    : service_(serviceRef), catalogue_(&catalogue) {}

SoapProxy::~SoapProxy() = default;

void SoapProxy::SetURL(std::string_view url) {
  Endpoint ep = parseEndpoint(url);
  // A new address keeps the connection's settings (time-outs, limits, prompt, trace).
  if (connection_)
    connection_->setEndpoint(std::move(ep));
  else
    connection_ = std::make_unique<HttpConnection>(std::move(ep));
}

const Endpoint& SoapProxy::endpoint() const {
  if (!connection_) throw TransportError("The proxy has no endpoint", 0);
  return connection_->endpoint();
}

HttpConnection& SoapProxy::connection() {
  if (!connection_) throw TransportError("The proxy has no endpoint", 0);
  return *connection_;
}

void SoapProxy::setTimeouts(const Timeouts& t) { connection().setTimeouts(t); }
const Timeouts& SoapProxy::timeouts() { return connection().timeouts(); }
void SoapProxy::setLimits(const HttpLimits& limits) { connection().setLimits(limits); }
void SoapProxy::setCredentialPrompt(CredentialPrompt prompt) { connection().setCredentialPrompt(std::move(prompt)); }
void SoapProxy::setTrace(TraceSink sink) { connection().setTrace(std::move(sink)); }

const OperationInfo& SoapProxy::operationAt(ServiceRef owner, std::size_t row) const {
  if (owner != service_)
    throw UsageError("An operation of " + std::string(owner().name) + " cannot be called through the proxy of " +
                     std::string(service().name));
  return service_().operations[row];
}

bool SoapProxy::isOutbound(const void* object) const {
  return std::any_of(outbound_.begin(), outbound_.end(), [&](const HeaderOut& h) { return h.object == object; });
}

void SoapProxy::SendHeader(const TypeInfo& type, const void* object) {
  if (!isOutbound(object)) outbound_.push_back({&type, object});
}

std::optional<AnyValue> SoapProxy::TakeReceivedHeader(const TypeInfo& type) {
  for (auto it = inbound_.begin(); it != inbound_.end(); ++it) {
    if (&it->value.type() == &type) {
      AnyValue taken = std::move(it->value);
      inbound_.erase(it);
      return taken;
    }
  }
  return std::nullopt;
}

void SoapProxy::invoke(const OperationInfo& op, std::span<const Argument> args, void* resultSlot) {
  inbound_.clear();
  HttpConnection& conn = connection();
  const ServiceInfo& svc = service();
  // A request that cannot be built leaves the header list as it is: nothing was exchanged.
  const std::string request = writeRequest(svc, op, args, outbound_);
  const std::string action = svc.soapAction(op.name);
  if (OnBeforeExecute) OnBeforeExecute(op.name, request);

  // The operation's table entry says which flag, when set, makes the kernel answer only after
  // its work is done: such a call waits under the limit for waiting calls.
  const auto flag = static_cast<std::size_t>(op.waitFlag);
  const bool waitsForWork = op.waitFlag >= 0 && flag < args.size() && args[flag].slot != nullptr &&
                            *static_cast<const bool*>(args[flag].slot);

  // The answer is read as it arrives; it is kept whole only for a hook that asks for it.
  ResponseReader reader(*catalogue_, svc, op, resultSlot, args, inbound_, readLimits_);
  std::string kept;
  const bool keep = static_cast<bool>(OnAfterExecute);
  const BodySink sink{[&](std::size_t length) { reader.expect(length); },
                      [&](std::string_view piece) {
                        reader.feed(piece);
                        if (keep) kept.append(piece);
                      }};
  HttpResponse response;
  try {
    response = conn.post(action, request, waitsForWork, sink);
  } catch (...) {
    inbound_.clear();  // header blocks of an answer cut off count for nothing
    outbound_.clear();
    afterExchange();
    throw;
  }
  outbound_.clear();
  afterExchange();

  if (OnAfterExecute) OnAfterExecute(op.name, kept);
  reader.finish();
}

}  // namespace zel
