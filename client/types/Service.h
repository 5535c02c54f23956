// A remote service as a table: its registration (namespace, SOAPAction, result names, header
// classes, the record types it registers) and its operations with their parameters and result.
// The proxies, the generic caller and the simulator all read these tables.
#pragma once

#include "Operation.h"
#include "TypeInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace zel {

struct ParamInfo {
  std::string_view name;      // declared name; in-out values in a response are matched by it
  std::string_view wireName;  // the element name in a request
  TypeRef type;
  bool inOut = false;
};

struct OperationInfo {
  std::string_view name;
  std::vector<ParamInfo> params;
  TypeRef result = nullptr;  // null: no result
  // The boolean parameter that, when true, makes the kernel answer only after its work is done
  // (a script run with DoWait): such a call has no first-byte limit of its own. -1: none.
  int waitFlag = -1;
};

struct ServiceInfo {
  std::string_view name;         // the interface name, last segment of the endpoint path
  std::string nameSpace;         // "urn:UZELTypes-" + name
  std::string soapActionPrefix;  // the SOAPAction pattern up to "%operationName%"
  std::vector<OperationInfo> operations;
  std::vector<std::string> resultNames;  // non-empty entries only
  std::vector<TypeRef> headerTypes;      // header classes the service registers
  std::vector<TypeRef> registeredTypes;  // records and enumerations, in registration order

  [[nodiscard]] const OperationInfo* find(std::string_view operation) const noexcept;
  [[nodiscard]] std::string soapAction(std::string_view operation) const {
    return soapActionPrefix + std::string(operation);
  }
};

using ServiceRef = const ServiceInfo& (*)();

class ServiceBuilder {
 public:
  explicit ServiceBuilder(std::string_view name);
  // "return;return;;..." as registered; split at ; , / and :, empty entries dropped.
  ServiceBuilder& resultNames(std::string_view list);
  ServiceBuilder& header(TypeRef type);
  ServiceBuilder& registers(std::initializer_list<TypeRef> types);
  // The operations of the interface's list of handles, in its order.
  template <class Interface>
  ServiceBuilder& operations() {
    OperationsOf<Interface>::forEach([this](const auto& handle) { add(handle); });
    return *this;
  }
  ServiceInfo build() { return std::move(info_); }

 private:
  template <auto Method>
  void add(const Op<Method>& handle);
  // Sets the operation just added to wait when its boolean parameter of this name is true.
  void waitsWhen(std::string_view flag);

  ServiceInfo info_;
};

template <auto Method>
void ServiceBuilder::add(const Op<Method>& handle) {
  using Traits = typename Op<Method>::Traits;
  using R = typename Traits::Result;
  TypeRef result = nullptr;
  if constexpr (!std::is_void_v<R>) result = &typeOf<R>;
  using Params = typename Traits::Params;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    info_.operations.push_back(OperationInfo{
        handle.name,
        {ParamInfo{handle.params[I].name, handle.params[I].wireName, &typeOf<SlotOf<std::tuple_element_t<I, Params>>>,
                   kIsInOut<std::tuple_element_t<I, Params>>}...},
        result});
  }
  (std::make_index_sequence<Traits::arity>{});
  if (!handle.waitsWhen.empty()) waitsWhen(handle.waitsWhen);
}

// Splits a result-name list the way the kernel runtime registers it.
std::vector<std::string> splitResultNames(std::string_view list);

}  // namespace zel
