// The kernel's message sessions: a client opens a session, filters it by sender and message
// number, and fetches the messages it holds.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

enum TFilterType : std::int32_t { ftIncludeFilter, ftExcludeFilter };

template <>
struct zel::EnumTraits<TFilterType> {
  static constexpr std::string_view name = "TFilterType";
  static constexpr std::array<std::string_view, 2> names{"ftIncludeFilter", "ftExcludeFilter"};
};

struct TZELMessage {
  std::optional<zel::DateTime> TimeStamp;
  std::uint16_t SenderID = 0;
  std::int32_t Message_ = 0;  // travels as "Message"
  zel::Variant Data;
  static const zel::TypeInfo& soapType();
};
using TZELMessages = std::vector<std::unique_ptr<TZELMessage>>;

class IZELSOAPServer : public zel::IService {
 public:
  virtual bool IsSessionValid(const std::string& SessionID) = 0;
  virtual std::string StartSession(TFilterType FilterType) = 0;
  // The sender filter is 32-bit signed, unlike the 16-bit SenderID of a message.
  virtual void AddSessionFilter(const std::string& SessionID, std::int32_t SenderID, std::int32_t Message_) = 0;
  virtual void ClearSessionFilter(const std::string& SessionID) = 0;
  virtual TZELMessages GetSessionMessages(const std::string& SessionID) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELSOAPServer> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
inline constexpr zel::Op<&IZELSOAPServer::IsSessionValid> IsSessionValid{"IsSessionValid", {"SessionID"}};
inline constexpr zel::Op<&IZELSOAPServer::StartSession> StartSession{"StartSession", {"FilterType"}};
inline constexpr zel::Op<&IZELSOAPServer::AddSessionFilter> AddSessionFilter{
    "AddSessionFilter", {"SessionID", "SenderID", zel::renamed("Message_", "Message")}};
inline constexpr zel::Op<&IZELSOAPServer::ClearSessionFilter> ClearSessionFilter{"ClearSessionFilter", {"SessionID"}};
inline constexpr zel::Op<&IZELSOAPServer::GetSessionMessages> GetSessionMessages{"GetSessionMessages", {"SessionID"}};
}  // namespace ops

template <>
struct zel::OperationsOf<IZELSOAPServer>
    : zel::OperationList<ops::IsSessionValid, ops::StartSession, ops::AddSessionFilter, ops::ClearSessionFilter,
                         ops::GetSessionMessages> {};
