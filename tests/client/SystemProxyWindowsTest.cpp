// The user's Internet settings on Windows as the client reads them: the proxy server and the
// bypass list kept in the registry (where the settings dialog, or "reg add", writes them), and
// the environment's http_proxy and no_proxy winning over them. The settings are the user's,
// shared by every program: ctest runs this alone.
#include "ClientTestSupport.h"
#include "Environment.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zeltest {
namespace {

constexpr const wchar_t* kConnections = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr const wchar_t* kValue = L"DefaultConnectionSettings";

// The settings as the system keeps them: a header (its mark, a counter, the flags: direct, and
// through the proxy), then the proxy server and the bypass list, each a length and its bytes.
std::vector<BYTE> connectionSettings(const std::string& proxy, const std::string& bypass) {
  std::vector<BYTE> blob;
  const auto add32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) blob.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  const auto addText = [&](const std::string& text) {
    add32(static_cast<std::uint32_t>(text.size()));
    blob.insert(blob.end(), text.begin(), text.end());
  };
  add32(0x46);
  add32(1);
  add32(0x1 | 0x2);
  addText(proxy);
  addText(bypass);
  for (int i = 0; i < 7; ++i) add32(0);  // no configuration script, nothing else
  return blob;
}

// The user's Internet settings for one test, and the environment without proxy variables; both
// put back afterwards.
class InternetSettings {
 public:
  InternetSettings(const std::string& proxy, const std::string& bypass) {
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, kConnections, kValue, RRF_RT_REG_BINARY, nullptr, nullptr, &size) ==
        ERROR_SUCCESS) {
      saved_.emplace(size);
      ::RegGetValueW(HKEY_CURRENT_USER, kConnections, kValue, RRF_RT_REG_BINARY, nullptr, saved_->data(), &size);
    }
    write(connectionSettings(proxy, bypass));
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      env_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      unsetEnv(name);
    }
  }
  ~InternetSettings() {
    if (saved_) {
      write(*saved_);
    } else {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kConnections, kValue);
    }
    for (const auto& [name, value] : env_) value ? setEnv(name, *value) : unsetEnv(name);
  }
  InternetSettings(const InternetSettings&) = delete;
  InternetSettings& operator=(const InternetSettings&) = delete;

 private:
  static void write(const std::vector<BYTE>& blob) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      throw std::runtime_error("cannot open the Internet settings");
    ::RegSetValueExW(key, kValue, 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
    ::RegCloseKey(key);
  }

  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"};
  std::optional<std::vector<BYTE>> saved_;
  std::vector<std::pair<std::string, std::optional<std::string>>> env_;
};

std::shared_ptr<IZELSimpleKernel> kernelAt(const std::string& host) {
  auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
  rio->SetURL("http://" + host + ":3773/soap/IZELSimpleKernel");
  return IZELSimpleKernel::Bind(rio);
}

TEST(SystemProxy, TheInternetSettingsCarryTheCall) {
  TestKernel proxy;
  proxy.setFallback(versionReply(4));
  const InternetSettings settings("http=127.0.0.1:" + std::to_string(proxy.port()), "<local>;*.direct.test");
  EXPECT_EQ(kernelAt("kernel.example")->GetKernelVersion(), 4);
  // Around the proxy: a name without a dot, a name the list gives, and the loopback.
  for (const char* host : {"kernel", "a.direct.test"}) {
    const auto e = expectError<zel::TransportError>([&] { kernelAt(host)->GetKernelVersion(); });
    EXPECT_EQ(e.cause(), zel::TransportError::Cause::NameNotFound) << host << ": " << e.what();
  }
  TestKernel kernel;
  kernel.reply(versionReply(2));
  EXPECT_EQ(bindTo<IZELSimpleKernel>(kernel)->GetKernelVersion(), 2);
  const auto rs = proxy.requests();
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].target, "http://kernel.example:3773/soap/IZELSimpleKernel");
  EXPECT_EQ(rs[0].header("Host"), "kernel.example:3773");
}

TEST(SystemProxy, TheEnvironmentWinsOverTheInternetSettings) {
  TestKernel systemProxy;
  TestKernel environmentProxy;
  systemProxy.setFallback(versionReply(1));
  environmentProxy.setFallback(versionReply(2));
  const InternetSettings settings("127.0.0.1:" + std::to_string(systemProxy.port()), "");
  setEnv("http_proxy", "http://127.0.0.1:" + std::to_string(environmentProxy.port()));
  EXPECT_EQ(kernelAt("kernel.example")->GetKernelVersion(), 2);
  unsetEnv("http_proxy");
  // no_proxy alone sends a host around the system's proxy too.
  setEnv("no_proxy", ".example");
  const auto e = expectError<zel::TransportError>([&] { kernelAt("kernel.example")->GetKernelVersion(); });
  EXPECT_EQ(e.cause(), zel::TransportError::Cause::NameNotFound) << e.what();
  EXPECT_EQ(systemProxy.requestCount(), 0u);
  EXPECT_EQ(environmentProxy.requestCount(), 1u);
}

}  // namespace
}  // namespace zeltest
