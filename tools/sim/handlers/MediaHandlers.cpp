#include "Handlers.h"
#include "ObjectHandlers.h"

#include "api/UZELMediaManager.h"

namespace zel::sim {

// The simulated kernel keeps no files: a media object's file is a name it stores, any file
// counts as present (FileMustExist) and deleting removes none (DeleteFile).
void addMediaHandlers(Dispatcher& dispatch, KernelData& data) {
  auto& media = data.media;
  addObjectHandlers<TZELMediaType, TZELMedias>(
      dispatch, data, media, &KernelData::addMedia,
      ObjectOperations{ops::CreateMedia, ops::CreateMediaEx, ops::DeleteMedia, ops::MediaExists, ops::CheckMedia,
                       ops::GetMedia, ops::GetMedias, ops::GetMediaList, ops::GetMediaID, ops::GetMediaIDByName});
  dispatch.on(ops::SetMediaFile, [&media](ID id, const std::string& file, bool /*the file must exist*/) {
    TZELMedia& m = *media.at(id).record;
    m.MediaFile = file;
    m.LastUpdate = now();
  });
  dispatch.on(ops::GetMediaListByType, [&media](TZELMediaType type) {
    TMediaIDs ids;
    for (const auto& [id, m] : media)
      if (m.record->MediaType == type) ids.push_back(id);
    return ids;
  });
  dispatch.on(ops::GetMediaIDByFile, [&media](const std::string& file) {
    return media.find([&](const Media& m) { return !file.empty() && m.record->MediaFile == file; },
                      "media file '" + file + "' not found");
  });
  // Nothing listens for media events in the simulator; the call log shows them.
  dispatch.on(ops::SendMediaEvent, [&media](ID id) { static_cast<void>(media.at(id)); });
  dispatch.on(ops::SendMediaEventEx,
              [&media](ID id, const std::string& /*action*/) { static_cast<void>(media.at(id)); });
}

}  // namespace zel::sim
