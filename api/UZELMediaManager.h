// The kernel's media service: forms, images and sounds, each bound to a file.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

// Its enumerators begin with "mt" like those of TZELModuleType; the names themselves differ,
// so both enumerations live side by side at global scope.
enum TZELMediaType : std::int32_t { mtForm, mtImage, mtSound };

// The entries of names stand in enumerator order, so an enumerator's value is its index: mtForm is
// 0 and mtSound is 2, and names[2] is "mtSound". A new enumerator needs its text at the same
// position and a larger array size; a reorder on one side only would pair values with the wrong
// texts.
template <>
struct zel::EnumTraits<TZELMediaType> {
  static constexpr std::string_view name = "TZELMediaType";
  static constexpr std::array<std::string_view, 3> names{"mtForm", "mtImage", "mtSound"};
};

// The members that are numbers, flags or the type have initialisers, so a fresh record is a form
// with ID 0 and size 0, neither available nor sending events.
struct TZELMedia {
  std::uint16_t MediaID = 0;
  TZELMediaType MediaType = mtForm;
  std::string MediaFile;
  std::string MediaCRC;  // a text, not a number
  std::int32_t MediaSize = 0;
  bool IsAvailable = false;
  bool SendEvent = false;
  // Empty until a date is set, so having no date stays distinct from every date value; test it
  // before reading.
  std::optional<zel::DateTime> LastUpdate;
  static const zel::TypeInfo& soapType();
};
using TZELMedias = std::vector<std::unique_ptr<TZELMedia>>;
using TMediaIDs = std::vector<std::uint16_t>;

// The handles in ops take the address of each operation by name. Overloading one of these methods
// would make that address ambiguous, so variants carry a name of their own, as CreateMedia and
// CreateMediaEx do.
class IZELMediaManager : public zel::IService {
 public:
  virtual std::uint16_t CreateMedia(TZELMediaType MediaType) = 0;
  // The enumeration is unscoped and converts to an integer without a cast, but not the other way
  // round. Swapping these two arguments therefore fails to compile, while passing mtImage where a
  // method takes only a MediaID compiles and means ID 1.
  virtual std::uint16_t CreateMediaEx(TZELMediaType MediaType, std::uint16_t MediaID) = 0;
  virtual void DeleteMedia(std::uint16_t MediaID, bool DeleteFile) = 0;
  virtual void SetMediaFile(std::uint16_t MediaID, const std::string& MediaFile, bool FileMustExist) = 0;
  virtual std::uint16_t GetMediaID(const std::string& MediaName) = 0;
  virtual bool MediaExists(std::uint16_t MediaID) = 0;
  virtual void CheckMedia(std::uint16_t MediaID) = 0;
  // The caller owns the returned record. The pointer type can also be null, so check it before
  // use.
  virtual std::unique_ptr<TZELMedia> GetMedia(std::uint16_t MediaID) = 0;
  // The vector owns its records through one pointer each and can be moved but not copied.
  virtual TZELMedias GetMedias(const TMediaIDs& MediaIDs) = 0;
  virtual TMediaIDs GetMediaList() = 0;
  virtual TMediaIDs GetMediaListByType(TZELMediaType MediaType) = 0;
  virtual std::uint16_t GetMediaIDByName(const std::string& Name_, std::uint16_t ParentID) = 0;
  virtual std::uint16_t GetMediaIDByFile(const std::string& Filepath) = 0;
  virtual void SendMediaEvent(std::uint16_t MediaID) = 0;
  virtual void SendMediaEventEx(std::uint16_t MediaID, const std::string& Action) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELMediaManager> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
// The template argument fixes the signature and the braces give the texts: first the operation's
// name, then its parameter names in the order of the method's parameters. The handles are
// constexpr because OperationList below takes them as template arguments, and inline so that the
// header can be included in several source files.
inline constexpr zel::Op<&IZELMediaManager::CreateMedia> CreateMedia{"CreateMedia", {"MediaType"}};
inline constexpr zel::Op<&IZELMediaManager::CreateMediaEx> CreateMediaEx{"CreateMediaEx", {"MediaType", "MediaID"}};
inline constexpr zel::Op<&IZELMediaManager::DeleteMedia> DeleteMedia{"DeleteMedia", {"MediaID", "DeleteFile"}};
inline constexpr zel::Op<&IZELMediaManager::SetMediaFile> SetMediaFile{"SetMediaFile",
                                                                       {"MediaID", "MediaFile", "FileMustExist"}};
inline constexpr zel::Op<&IZELMediaManager::GetMediaID> GetMediaID{"GetMediaID", {"MediaName"}};
inline constexpr zel::Op<&IZELMediaManager::MediaExists> MediaExists{"MediaExists", {"MediaID"}};
inline constexpr zel::Op<&IZELMediaManager::CheckMedia> CheckMedia{"CheckMedia", {"MediaID"}};
inline constexpr zel::Op<&IZELMediaManager::GetMedia> GetMedia{"GetMedia", {"MediaID"}};
inline constexpr zel::Op<&IZELMediaManager::GetMedias> GetMedias{"GetMedias", {"MediaIDs"}};
// A method without parameters leaves out the second list.
inline constexpr zel::Op<&IZELMediaManager::GetMediaList> GetMediaList{"GetMediaList"};
inline constexpr zel::Op<&IZELMediaManager::GetMediaListByType> GetMediaListByType{"GetMediaListByType", {"MediaType"}};
// The C++ parameter is Name_, but it travels as "Name"; renamed gives the C++ name first and the
// wire name second.
inline constexpr zel::Op<&IZELMediaManager::GetMediaIDByName> GetMediaIDByName{
    "GetMediaIDByName", {zel::renamed("Name_", "Name"), "ParentID"}};
inline constexpr zel::Op<&IZELMediaManager::GetMediaIDByFile> GetMediaIDByFile{"GetMediaIDByFile", {"Filepath"}};
inline constexpr zel::Op<&IZELMediaManager::SendMediaEvent> SendMediaEvent{"SendMediaEvent", {"MediaID"}};
inline constexpr zel::Op<&IZELMediaManager::SendMediaEventEx> SendMediaEventEx{"SendMediaEventEx",
                                                                               {"MediaID", "Action"}};
}  // namespace ops

// Lists the 15 handles in the order of the interface's methods. Declaring a handle does not add it
// here, so a new operation needs three edits: the method, its handle and this list.
template <>
struct zel::OperationsOf<IZELMediaManager>
    : zel::OperationList<ops::CreateMedia, ops::CreateMediaEx, ops::DeleteMedia, ops::SetMediaFile, ops::GetMediaID,
                         ops::MediaExists, ops::CheckMedia, ops::GetMedia, ops::GetMedias, ops::GetMediaList,
                         ops::GetMediaListByType, ops::GetMediaIDByName, ops::GetMediaIDByFile, ops::SendMediaEvent,
                         ops::SendMediaEventEx> {};
