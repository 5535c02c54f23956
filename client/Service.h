// A remote service as a table: its registration (namespace, SOAPAction, result names, header
// classes, the record types it registers) and its operations with their parameters and result.
// The proxies, the generic caller and the simulator all read these tables.
#pragma once

#include "TypeInfo.h"

#include <memory>
#include <string>
#include <string_view>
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

// The slot a typed call's argument fills: an input record goes as a const pointer (null for
// none) into a std::unique_ptr slot, anything else as its value type.
template <class A>
using SlotOf = std::conditional_t<std::is_pointer_v<std::remove_cvref_t<A>>,
                                  std::unique_ptr<std::remove_const_t<std::remove_pointer_t<std::remove_cvref_t<A>>>>,
                                  std::remove_cvref_t<A>>;

// An operation as a compile-time handle: its name and its signature in slot types. A service
// unit writes each operation once as a handle; its table and its typed methods both refer to
// that handle, so a misspelt name or a call whose arguments do not fit does not compile.
template <class Signature>
struct Op;
template <class R, class... P>
struct Op<R(P...)> {
  std::string_view name;
};

// A parameter's names in a table built from a handle, which supplies its type.
struct ParamSpec {
  std::string_view name;
  std::string_view wireName;
  bool inOut = false;
};
inline ParamSpec in(std::string_view name) { return {name, name, false}; }
inline ParamSpec in(std::string_view name, std::string_view wireName) { return {name, wireName, false}; }
inline ParamSpec inOut(std::string_view name) { return {name, name, true}; }

// Building a table: in<T>("Name") is an input parameter, inOut<T>("Name") an in-out one;
// renamed("Name_", "Name") gives a parameter its wire name.
template <class T>
ParamInfo in(std::string_view name) {
  return {name, name, &typeOf<T>, false};
}
template <class T>
ParamInfo in(std::string_view name, std::string_view wireName) {
  return {name, wireName, &typeOf<T>, false};
}
template <class T>
ParamInfo inOut(std::string_view name) {
  return {name, name, &typeOf<T>, true};
}

class ServiceBuilder {
 public:
  explicit ServiceBuilder(std::string_view name);
  // "return;return;;..." as registered; split at ; , / and :, empty entries dropped.
  ServiceBuilder& resultNames(std::string_view list);
  ServiceBuilder& header(TypeRef type);
  ServiceBuilder& registers(std::initializer_list<TypeRef> types);
  template <class R, class... P>
  ServiceBuilder& op(std::string_view name, P... params) {
    TypeRef result = nullptr;
    if constexpr (!std::is_void_v<R>) result = &typeOf<R>;
    info_.operations.push_back(OperationInfo{name, {params...}, result});
    return *this;
  }
  template <class R, class... P, class... S>
  ServiceBuilder& op(const Op<R(P...)>& handle, S... params) {
    static_assert(sizeof...(P) == sizeof...(S), "one name per parameter of the handle's signature");
    TypeRef result = nullptr;
    if constexpr (!std::is_void_v<R>) result = &typeOf<R>;
    const ParamSpec specs[] = {ParamSpec(params)..., ParamSpec{}};
    std::size_t i = 0;
    info_.operations.push_back(OperationInfo{
        handle.name, {ParamInfo{specs[i].name, specs[i].wireName, &typeOf<P>, specs[i++].inOut}...}, result});
    return *this;
  }
  // The operation just added waits for the kernel's work when its boolean parameter of this
  // name is true.
  ServiceBuilder& waitsWhen(std::string_view flag);
  ServiceInfo build() { return std::move(info_); }

 private:
  ServiceInfo info_;
};

// Splits a result-name list the way the kernel runtime registers it.
std::vector<std::string> splitResultNames(std::string_view list);

}  // namespace zel
