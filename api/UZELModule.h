// The per-instance module service. A call names its instance only in the TIDHeader that the
// proxy sends with every request.
#pragma once

#include "UZELVarTypes.h"
#include "client/Service.h"
#include "client/ServiceInterface.h"

#include <memory>

inline constexpr std::string_view kModuleTypesNamespace = "urn:UZELModuleTypes";

// The instance-ID header: the instance ID of the proxy, widened without sign.
struct TIDHeader : zel::SoapHeader {
  std::int32_t ID = 0;
  static const zel::TypeInfo& soapType();
};

class IZELModule : public zel::IService {
 public:
  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELModule> Bind(std::shared_ptr<zel::TZELRio> rio);
};
