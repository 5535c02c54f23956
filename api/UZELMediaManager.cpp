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

const zel::ServiceInfo& IZELMediaManager::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELMediaManager")
          .registers({&zel::typeOf<TZELMediaType>, &TZELMedia::soapType})
          .op<ID>("CreateMedia", in<TZELMediaType>("MediaType"))
          .op<ID>("CreateMediaEx", in<TZELMediaType>("MediaType"), in<ID>("MediaID"))
          .op<void>("DeleteMedia", in<ID>("MediaID"), in<bool>("DeleteFile"))
          .op<void>("SetMediaFile", in<ID>("MediaID"), in<std::string>("MediaFile"), in<bool>("FileMustExist"))
          .op<ID>("GetMediaID", in<std::string>("MediaName"))
          .op<bool>("MediaExists", in<ID>("MediaID"))
          .op<void>("CheckMedia", in<ID>("MediaID"))
          .op<std::unique_ptr<TZELMedia>>("GetMedia", in<ID>("MediaID"))
          .op<TZELMedias>("GetMedias", in<TMediaIDs>("MediaIDs"))
          .op<TMediaIDs>("GetMediaList")
          .op<TMediaIDs>("GetMediaListByType", in<TZELMediaType>("MediaType"))
          .op<ID>("GetMediaIDByName", in<std::string>("Name_", "Name"), in<ID>("ParentID"))
          .op<ID>("GetMediaIDByFile", in<std::string>("Filepath"))
          .op<void>("SendMediaEvent", in<ID>("MediaID"))
          .op<void>("SendMediaEventEx", in<ID>("MediaID"), in<std::string>("Action"))
          .build();
  return service;
}

namespace {

class MediaManager final : public zel::ServiceAdapter<IZELMediaManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  ID CreateMedia(TZELMediaType MediaType) override { return call<ID>("CreateMedia", MediaType); }
  ID CreateMediaEx(TZELMediaType MediaType, ID MediaID) override {
    return call<ID>("CreateMediaEx", MediaType, MediaID);
  }
  void DeleteMedia(ID MediaID, bool DeleteFile) override { call<void>("DeleteMedia", MediaID, DeleteFile); }
  void SetMediaFile(ID MediaID, const std::string& MediaFile, bool FileMustExist) override {
    call<void>("SetMediaFile", MediaID, MediaFile, FileMustExist);
  }
  ID GetMediaID(const std::string& MediaName) override { return call<ID>("GetMediaID", MediaName); }
  bool MediaExists(ID MediaID) override { return call<bool>("MediaExists", MediaID); }
  void CheckMedia(ID MediaID) override { call<void>("CheckMedia", MediaID); }
  std::unique_ptr<TZELMedia> GetMedia(ID MediaID) override {
    return call<std::unique_ptr<TZELMedia>>("GetMedia", MediaID);
  }
  TZELMedias GetMedias(const TMediaIDs& MediaIDs) override { return call<TZELMedias>("GetMedias", MediaIDs); }
  TMediaIDs GetMediaList() override { return call<TMediaIDs>("GetMediaList"); }
  TMediaIDs GetMediaListByType(TZELMediaType MediaType) override {
    return call<TMediaIDs>("GetMediaListByType", MediaType);
  }
  ID GetMediaIDByName(const std::string& Name_, ID ParentID) override {
    return call<ID>("GetMediaIDByName", Name_, ParentID);
  }
  ID GetMediaIDByFile(const std::string& Filepath) override { return call<ID>("GetMediaIDByFile", Filepath); }
  void SendMediaEvent(ID MediaID) override { call<void>("SendMediaEvent", MediaID); }
  void SendMediaEventEx(ID MediaID, const std::string& Action) override {
    call<void>("SendMediaEventEx", MediaID, Action);
  }
};

}  // namespace

std::shared_ptr<IZELMediaManager> IZELMediaManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<MediaManager>(std::move(rio));
}
