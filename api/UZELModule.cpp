#include "UZELModule.h"

#include "client/ServiceAdapter.h"

using zel::field;

const zel::TypeInfo& TIDHeader::soapType() {
  return zel::headerRecordType<TIDHeader>("TIDHeader", kModuleTypesNamespace, field<&TIDHeader::ID>("ID"));
}

const zel::ServiceInfo& IZELModule::Service() {
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELModule").header(&TIDHeader::soapType).build();
  return service;
}

namespace {
class Module final : public zel::ServiceAdapter<IZELModule> {
 public:
  using ServiceAdapter::ServiceAdapter;
};
}  // namespace

std::shared_ptr<IZELModule> IZELModule::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<Module>(std::move(rio));
}
