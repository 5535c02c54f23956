// Helpers shared by the client tests: proxies bound to the test kernel, canned responses.
#pragma once

#include "ExpectError.h"
#include "FreePort.h"
#include "SoapView.h"
#include "TestKernel.h"

#include "api/UZELRio.h"
#include "api/UZELSimpleKernel.h"
#include "client/base/Errors.h"
#include "client/http/HttpConnection.h"
#include "kernel/UZELKernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace zeltest {

inline const std::string kSimpleKernelNs = "urn:UZELTypes-IZELSimpleKernel";
inline const std::string kVariableManagerNs = "urn:UZELTypes-IZELVariableManager";

// A service interface on a new proxy aimed at the test kernel, as the facade would make it.
template <class I>
std::shared_ptr<I> bindTo(const TestKernel& k, std::uint16_t instanceId = 0) {
  auto rio = std::make_shared<zel::TZELRio>(&I::Service, instanceId);
  rio->SetURL(k.url(I::Service().name));
  return I::Bind(std::move(rio));
}

// Sets the facade's endpoint settings (Host, Port) for one test and puts the previous ones back.
struct Settings {
  Settings(std::string host, std::int32_t port) : host_(zel::Host), port_(zel::Port) {
    zel::Host = std::move(host);
    zel::Port = port;
  }
  ~Settings() {
    zel::Host = host_;
    zel::Port = port_;
  }
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  std::string host_;
  std::int32_t port_;
};

// Credentials are kept for the process: a test that gives some forgets them before and after,
// so that a later test whose kernel happens to get the same port starts with none.
struct ForgetCredentials {
  ForgetCredentials() { zel::forgetCredentials(); }
  ~ForgetCredentials() { zel::forgetCredentials(); }
  ForgetCredentials(const ForgetCredentials&) = delete;
  ForgetCredentials& operator=(const ForgetCredentials&) = delete;
};

// Short waits, so that a silent peer ends a call in a fraction of a second.
inline void shortTimeouts(const zel::IService& s, std::chrono::milliseconds each = std::chrono::milliseconds(300)) {
  zel::Timeouts t;
  t.connect = each;
  t.send = each;
  t.firstByte = each;
  t.idle = each;
  s.Rio().connection().setTimeouts(t);
}

// The answer to GetKernelVersion.
inline std::string versionResponse(int version, std::string_view resultName = "return") {
  const std::string r(resultName);
  return soapResponse("GetKernelVersionResponse",
                      "<" + r + " xsi:type=\"xsd:unsignedShort\">" + std::to_string(version) + "</" + r + ">");
}
inline Reply versionReply(int version) { return Reply::soap(versionResponse(version)); }

// A response of the variable manager with the result element and records after it.
inline std::string variableResponse(std::string_view operation, std::string_view inner, std::string_view refs = {}) {
  return soapResponse(std::string(operation) + "Response", inner, kVariableManagerNs, refs);
}

// The SOAPAction text a call of the operation sends (without the quotes).
inline std::string action(std::string_view nameSpace, std::string_view operation) {
  return std::string(nameSpace) + "#" + std::string(operation);
}

// The network-failure message for a call of the identity service's probe.
inline std::string networkSuffix(const TestKernel& k, std::string_view operation = "GetKernelVersion") {
  return " - URL:" + k.url("IZELSimpleKernel") + " - SOAPAction:" + action(kSimpleKernelNs, operation);
}

}  // namespace zeltest
