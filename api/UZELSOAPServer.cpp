#include "UZELSOAPServer.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using Text = std::string;

const zel::TypeInfo& TZELMessage::soapType() {
  return zel::recordType<TZELMessage>(
      "TZELMessage", field<&TZELMessage::TimeStamp>("TimeStamp"), field<&TZELMessage::SenderID>("SenderID"),
      field<&TZELMessage::Message_>("Message_", "Message"), field<&TZELMessage::Data>("Data"));
}

// The operations, each with its name and signature once: the table below and the typed
// methods both refer to these.
namespace ops {
constexpr zel::Op<bool(Text)> IsSessionValid{"IsSessionValid"};
constexpr zel::Op<Text(TFilterType)> StartSession{"StartSession"};
constexpr zel::Op<void(Text, std::int32_t, std::int32_t)> AddSessionFilter{"AddSessionFilter"};
constexpr zel::Op<void(Text)> ClearSessionFilter{"ClearSessionFilter"};
constexpr zel::Op<TZELMessages(Text)> GetSessionMessages{"GetSessionMessages"};
}  // namespace ops

const zel::ServiceInfo& IZELSOAPServer::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELSOAPServer")
          .registers({&TZELMessage::soapType, &zel::typeOf<TFilterType>})
          .op(ops::IsSessionValid, in("SessionID"))
          .op(ops::StartSession, in("FilterType"))
          .op(ops::AddSessionFilter, in("SessionID"), in("SenderID"), in("Message_", "Message"))
          .op(ops::ClearSessionFilter, in("SessionID"))
          .op(ops::GetSessionMessages, in("SessionID"))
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

std::shared_ptr<IZELSOAPServer> IZELSOAPServer::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<SOAPServer>(std::move(rio));
}
