// An operation as a compile-time handle. Its signature is the service interface's own method,
// so the types are written once, in the interface; the handle adds what travels (the name, the
// parameters' names) and its row in the service's table is fixed at compile time by the
// service's list of handles. The table, the typed calls and the simulator all start from it.
#pragma once

#include "TypeInfo.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace zel {

// The slot a parameter of the interface fills: an input record goes as a const pointer (null
// for none) into a std::unique_ptr slot, anything else as its value type.
template <class A>
using SlotOf = std::conditional_t<std::is_pointer_v<std::remove_cvref_t<A>>,
                                  std::unique_ptr<std::remove_const_t<std::remove_pointer_t<std::remove_cvref_t<A>>>>,
                                  std::remove_cvref_t<A>>;

// An in-out parameter is the one the interface takes by non-const reference.
template <class A>
inline constexpr bool kIsInOut = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

// A parameter's names: the declared one, and the element name in a request where it differs
// (renamed("Name_", "Name")).
struct ParamName {
  constexpr ParamName(const char* declared) : name(declared), wireName(declared) {}  // NOLINT: a plain name reads best
  constexpr ParamName(std::string_view declared, std::string_view onTheWire) : name(declared), wireName(onTheWire) {}
  std::string_view name;
  std::string_view wireName;
};
constexpr ParamName renamed(std::string_view name, std::string_view wireName) { return {name, wireName}; }

template <class Method>
struct MethodTraits;
template <class I, class R, class... A>
struct MethodTraits<R (I::*)(A...)> {
  using Interface = I;
  using Result = R;
  using Params = std::tuple<A...>;
  static constexpr std::size_t arity = sizeof...(A);
};

// Method is the interface's pure virtual method, e.g. &IZELVariableManager::GetVariable.
template <auto Method>
struct Op {
  using Traits = MethodTraits<decltype(Method)>;
  using Interface = typename Traits::Interface;
  using Result = typename Traits::Result;

  std::string_view name;
  std::array<ParamName, Traits::arity> params{};
  // The boolean parameter that, when true, makes the kernel answer only after its work is done.
  std::string_view waitsWhen{};

  // The handle's row in its service's table.
  static consteval std::size_t row();
};

// A service's handles in the order of its table (and of its interface's slots). Each service
// header names its list by specialising OperationsOf for its interface.
template <class Interface>
struct OperationsOf;

template <const auto&... Handles>
struct OperationList {
  static constexpr std::size_t size = sizeof...(Handles);

  template <class Handle>
  static consteval std::size_t indexOf() {
    constexpr bool matches[] = {std::is_same_v<std::remove_cvref_t<decltype(Handles)>, Handle>...};
    std::size_t i = 0;
    while (i < size && !matches[i]) ++i;
    return i;
  }

  // Calls f(handle) for each handle, in row order.
  template <class F>
  static void forEach(F&& f) {
    (f(Handles), ...);
  }
};

template <auto Method>
consteval std::size_t Op<Method>::row() {
  constexpr std::size_t index = OperationsOf<Interface>::template indexOf<Op>();
  static_assert(index < OperationsOf<Interface>::size, "the handle is missing from its service's list");
  return index;
}

}  // namespace zel
