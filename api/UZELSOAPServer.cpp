/*
 * Describes the message record and the session service to the call machinery, and implements the
 * interface by forwarding. Bind wraps a proxy in the adapter; a method called on it hands its
 * operation handle and arguments to call, and returns what call gives back.
 */
#include "UZELSOAPServer.h"

#include "ServiceAdapter.h"

using zel::field;
using Text = std::string;

// Message_ is given two names because the member and the element differ; the other fields use one
// name for both.
const zel::TypeInfo& TZELMessage::soapType() {
  return zel::recordType<TZELMessage>(
      "TZELMessage", field<&TZELMessage::TimeStamp>("TimeStamp"), field<&TZELMessage::SenderID>("SenderID"),
      field<&TZELMessage::Message_>("Message_", "Message"), field<&TZELMessage::Data>("Data"));
}

// The table is a local static, built on the first call and kept, so the returned reference stays
// valid for later callers.
const zel::ServiceInfo& IZELSOAPServer::Service() {
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELSOAPServer")
                                              .registers({&TZELMessage::soapType, &zel::typeOf<TFilterType>})
                                              .operations<IZELSOAPServer>()
                                              .build();
  return service;
}

namespace {

class SOAPServer final : public zel::ServiceAdapter<IZELSOAPServer> {
 public:
  using ServiceAdapter::ServiceAdapter;
  bool IsSessionValid(const Text& SessionID) override { return call(ops::IsSessionValid, SessionID); }
  Text StartSession(TFilterType FilterType) override { return call(ops::StartSession, FilterType); }
  void AddSessionFilter(const Text& SessionID, std::int32_t SenderID, std::int32_t Message_) override {
    call(ops::AddSessionFilter, SessionID, SenderID, Message_);
  }
  void ClearSessionFilter(const Text& SessionID) override { call(ops::ClearSessionFilter, SessionID); }
  TZELMessages GetSessionMessages(const Text& SessionID) override { return call(ops::GetSessionMessages, SessionID); }
};

}  // namespace

// Takes the pointer by value and moves it on, so a caller that keeps its own copy can bind further
// services to the same proxy.
std::shared_ptr<IZELSOAPServer> IZELSOAPServer::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<SOAPServer>(std::move(rio));
}
