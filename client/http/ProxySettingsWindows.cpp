// The user's Internet settings, as the system's HTTP stack and browsers read them. An automatic
// configuration (a script, or discovery on the network) is not followed: only the proxy
// server named there, and its bypass list.
#include "ProxySettings.h"

#include "client/sys/WindowsText.h"

#include <windows.h>
#include <winhttp.h>

namespace zel {
namespace {

// The strings of the settings belong to the caller, who frees them with GlobalFree.
class InternetSettings {
 public:
  InternetSettings() : read_(::WinHttpGetIEProxyConfigForCurrentUser(&config_) != FALSE) {}
  ~InternetSettings() {
    for (wchar_t* text : {config_.lpszAutoConfigUrl, config_.lpszProxy, config_.lpszProxyBypass})
      if (text != nullptr) ::GlobalFree(text);
  }
  InternetSettings(const InternetSettings&) = delete;
  InternetSettings& operator=(const InternetSettings&) = delete;

  [[nodiscard]] const wchar_t* proxy() const { return read_ ? config_.lpszProxy : nullptr; }
  [[nodiscard]] const wchar_t* bypass() const { return read_ ? config_.lpszProxyBypass : nullptr; }

 private:
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config_{};
  bool read_;
};

}  // namespace

std::optional<SystemProxySetting> systemProxySetting() {
  const InternetSettings settings;
  if (settings.proxy() == nullptr || *settings.proxy() == L'\0') return std::nullopt;
  SystemProxySetting setting;
  setting.servers = utf8FromWide(settings.proxy());
  if (settings.bypass() != nullptr) setting.bypass = utf8FromWide(settings.bypass());
  return setting;
}

}  // namespace zel
