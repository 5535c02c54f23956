#include "UZELMediaManager.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using ID = std::uint16_t;

const zel::TypeInfo& TZELMedia::soapType() {
  return zel::recordType<TZELMedia>(
      "TZELMedia", field<&TZELMedia::MediaID>("MediaID"), field<&TZELMedia::MediaType>("MediaType"),
      field<&TZELMedia::MediaFile>("MediaFile"), field<&TZELMedia::MediaCRC>("MediaCRC"),
      field<&TZELMedia::MediaSize>("MediaSize"), field<&TZELMedia::IsAvailable>("IsAvailable"),
      field<&TZELMedia::SendEvent>("SendEvent"), field<&TZELMedia::LastUpdate>("LastUpdate"));
}

// The operations, each with its name and signature once: the table below and the typed
// methods both refer to these.
namespace ops {
constexpr zel::Op<ID(TZELMediaType)> CreateMedia{"CreateMedia"};
constexpr zel::Op<ID(TZELMediaType, ID)> CreateMediaEx{"CreateMediaEx"};
constexpr zel::Op<void(ID, bool)> DeleteMedia{"DeleteMedia"};
constexpr zel::Op<void(ID, std::string, bool)> SetMediaFile{"SetMediaFile"};
constexpr zel::Op<ID(std::string)> GetMediaID{"GetMediaID"};
constexpr zel::Op<bool(ID)> MediaExists{"MediaExists"};
constexpr zel::Op<void(ID)> CheckMedia{"CheckMedia"};
constexpr zel::Op<std::unique_ptr<TZELMedia>(ID)> GetMedia{"GetMedia"};
constexpr zel::Op<TZELMedias(TMediaIDs)> GetMedias{"GetMedias"};
constexpr zel::Op<TMediaIDs()> GetMediaList{"GetMediaList"};
constexpr zel::Op<TMediaIDs(TZELMediaType)> GetMediaListByType{"GetMediaListByType"};
constexpr zel::Op<ID(std::string, ID)> GetMediaIDByName{"GetMediaIDByName"};
constexpr zel::Op<ID(std::string)> GetMediaIDByFile{"GetMediaIDByFile"};
constexpr zel::Op<void(ID)> SendMediaEvent{"SendMediaEvent"};
constexpr zel::Op<void(ID, std::string)> SendMediaEventEx{"SendMediaEventEx"};
}  // namespace ops

const zel::ServiceInfo& IZELMediaManager::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELMediaManager")
          .registers({&zel::typeOf<TZELMediaType>, &TZELMedia::soapType})
          .op(ops::CreateMedia, in("MediaType"))
          .op(ops::CreateMediaEx, in("MediaType"), in("MediaID"))
          .op(ops::DeleteMedia, in("MediaID"), in("DeleteFile"))
          .op(ops::SetMediaFile, in("MediaID"), in("MediaFile"), in("FileMustExist"))
          .op(ops::GetMediaID, in("MediaName"))
          .op(ops::MediaExists, in("MediaID"))
          .op(ops::CheckMedia, in("MediaID"))
          .op(ops::GetMedia, in("MediaID"))
          .op(ops::GetMedias, in("MediaIDs"))
          .op(ops::GetMediaList)
          .op(ops::GetMediaListByType, in("MediaType"))
          .op(ops::GetMediaIDByName, in("Name_", "Name"), in("ParentID"))
          .op(ops::GetMediaIDByFile, in("Filepath"))
          .op(ops::SendMediaEvent, in("MediaID"))
          .op(ops::SendMediaEventEx, in("MediaID"), in("Action"))
          .build();
  return service;
}

namespace {

class MediaManager final : public zel::ServiceAdapter<IZELMediaManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  ID CreateMedia(TZELMediaType MediaType) override { return call(ops::CreateMedia, MediaType); }
  ID CreateMediaEx(TZELMediaType MediaType, ID MediaID) override {
    return call(ops::CreateMediaEx, MediaType, MediaID);
  }
  void DeleteMedia(ID MediaID, bool DeleteFile) override { call(ops::DeleteMedia, MediaID, DeleteFile); }
  void SetMediaFile(ID MediaID, const std::string& MediaFile, bool FileMustExist) override {
    call(ops::SetMediaFile, MediaID, MediaFile, FileMustExist);
  }
  ID GetMediaID(const std::string& MediaName) override { return call(ops::GetMediaID, MediaName); }
  bool MediaExists(ID MediaID) override { return call(ops::MediaExists, MediaID); }
  void CheckMedia(ID MediaID) override { call(ops::CheckMedia, MediaID); }
  std::unique_ptr<TZELMedia> GetMedia(ID MediaID) override { return call(ops::GetMedia, MediaID); }
  TZELMedias GetMedias(const TMediaIDs& MediaIDs) override { return call(ops::GetMedias, MediaIDs); }
  TMediaIDs GetMediaList() override { return call(ops::GetMediaList); }
  TMediaIDs GetMediaListByType(TZELMediaType MediaType) override { return call(ops::GetMediaListByType, MediaType); }
  ID GetMediaIDByName(const std::string& Name_, ID ParentID) override {
    return call(ops::GetMediaIDByName, Name_, ParentID);
  }
  ID GetMediaIDByFile(const std::string& Filepath) override { return call(ops::GetMediaIDByFile, Filepath); }
  void SendMediaEvent(ID MediaID) override { call(ops::SendMediaEvent, MediaID); }
  void SendMediaEventEx(ID MediaID, const std::string& Action) override {
    call(ops::SendMediaEventEx, MediaID, Action);
  }
};

}  // namespace

std::shared_ptr<IZELMediaManager> IZELMediaManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<MediaManager>(std::move(rio));
}
