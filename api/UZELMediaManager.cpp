/*
 * Implements the client side of the media service: the description of the media record, the
 * service table and the adapter that Bind returns. The overrides check nothing and cache nothing;
 * they pass the caller's arguments to the proxy through the ops handles and return its answer.
 */
#include "UZELMediaManager.h"

#include "ServiceAdapter.h"

using zel::field;
using ID = std::uint16_t;

// The text names are written out by hand beside the member pointers, so renaming a member in the
// struct breaks the build here but leaves the string as it was.
const zel::TypeInfo& TZELMedia::soapType() {
  return zel::recordType<TZELMedia>(
      "TZELMedia", field<&TZELMedia::MediaID>("MediaID"), field<&TZELMedia::MediaType>("MediaType"),
      field<&TZELMedia::MediaFile>("MediaFile"), field<&TZELMedia::MediaCRC>("MediaCRC"),
      field<&TZELMedia::MediaSize>("MediaSize"), field<&TZELMedia::IsAvailable>("IsAvailable"),
      field<&TZELMedia::SendEvent>("SendEvent"), field<&TZELMedia::LastUpdate>("LastUpdate"));
}

const zel::ServiceInfo& IZELMediaManager::Service() {
  // Lists the enumeration and the record; the operations are added from the interface type alone.
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELMediaManager")
                                              .registers({&zel::typeOf<TZELMediaType>, &TZELMedia::soapType})
                                              .operations<IZELMediaManager>()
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
  // DeleteFile goes through unchanged; the choice about the file is the caller's.
  void DeleteMedia(ID MediaID, bool DeleteFile) override { call(ops::DeleteMedia, MediaID, DeleteFile); }
  void SetMediaFile(ID MediaID, const std::string& MediaFile, bool FileMustExist) override {
    call(ops::SetMediaFile, MediaID, MediaFile, FileMustExist);
  }
  // Takes a name alone, while GetMediaIDByName also needs a parent and GetMediaIDByFile expects a
  // path. A path passed here by mistake would compile, as both are strings.
  ID GetMediaID(const std::string& MediaName) override { return call(ops::GetMediaID, MediaName); }
  bool MediaExists(ID MediaID) override { return call(ops::MediaExists, MediaID); }
  void CheckMedia(ID MediaID) override { call(ops::CheckMedia, MediaID); }
  std::unique_ptr<TZELMedia> GetMedia(ID MediaID) override { return call(ops::GetMedia, MediaID); }
  // The result owns its records one by one; keep the list alive while using pointers taken from
  // it.
  TZELMedias GetMedias(const TMediaIDs& MediaIDs) override { return call(ops::GetMedias, MediaIDs); }
  TMediaIDs GetMediaList() override { return call(ops::GetMediaList); }
  TMediaIDs GetMediaListByType(TZELMediaType MediaType) override { return call(ops::GetMediaListByType, MediaType); }
  ID GetMediaIDByName(const std::string& Name_, ID ParentID) override {
    return call(ops::GetMediaIDByName, Name_, ParentID);
  }
  ID GetMediaIDByFile(const std::string& Filepath) override { return call(ops::GetMediaIDByFile, Filepath); }
  void SendMediaEvent(ID MediaID) override { call(ops::SendMediaEvent, MediaID); }
  // Action is free text to this layer and is sent as given.
  void SendMediaEventEx(ID MediaID, const std::string& Action) override {
    call(ops::SendMediaEventEx, MediaID, Action);
  }
};

}  // namespace

// The returned pointer keeps the adapter alive, and the adapter in turn keeps the proxy alive.
std::shared_ptr<IZELMediaManager> IZELMediaManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<MediaManager>(std::move(rio));
}
