// A handler as the dispatch keeps it, made from a typed one: the request's arguments, decoded
// by the operation's own table row, go to the handler as the interface's parameters, and what
// it returns goes into the result slot that the answer is written from.
#pragma once

#include "CallContext.h"

#include "tools/common/JsonValues.h"

#include "client/types/Operation.h"
#include "client/types/TypeInfo.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zel::sim {

// Called with the request's context, or without one (as a request with no headers).
class Handler {
 public:
  using Function = std::function<void(const CallContext& call, std::vector<AnyValue>& args, AnyValue* result)>;
  explicit Handler(Function f) : f_(std::move(f)) {}
  void operator()(const CallContext& call, std::vector<AnyValue>& args, AnyValue* result) const {
    f_(call, args, result);
  }
  void operator()(std::vector<AnyValue>& args, AnyValue* result) const { f_(CallContext(), args, result); }

 private:
  Function f_;
};

// A decoded argument in the form the interface takes it: an input record as a const pointer
// (null for none), anything else as a reference to its slot, so that an in-out value can be
// set.
template <class A>
decltype(auto) argumentAs(AnyValue& value) {
  using Slot = SlotOf<A>;
  Slot& slot = *static_cast<Slot*>(value.slot());
  if constexpr (std::is_pointer_v<std::remove_cvref_t<A>>)
    return static_cast<std::remove_cvref_t<A>>(slot.get());
  else
    return (slot);
}

// Whether the handler takes the call's context before the interface's parameters.
template <auto Method, class F>
constexpr bool takesContext() {
  using Traits = typename Op<Method>::Traits;
  return []<class... A>(std::tuple<A...>*) {
    return std::is_invocable_r_v<typename Traits::Result, F&, const CallContext&, A...>;
  }(static_cast<typename Traits::Params*>(nullptr));
}

// Whether a handler can stand for the operation: callable with the interface's parameters,
// after the call's context or without it, and giving what the operation returns.
template <auto Method, class F>
constexpr bool fitsOperation() {
  using Traits = typename Op<Method>::Traits;
  return takesContext<Method, F>() || []<class... A>(std::tuple<A...>*) {
    return std::is_invocable_r_v<typename Traits::Result, F&, A...>;
  }(static_cast<typename Traits::Params*>(nullptr));
}

template <auto Method, class F>
Handler typedHandler(F handler) {
  using Traits = typename Op<Method>::Traits;
  using R = typename Traits::Result;
  using Params = typename Traits::Params;
  return Handler(
      [handler = std::move(handler)](const CallContext& call, std::vector<AnyValue>& args, AnyValue* result) mutable {
        // The context goes first to the handlers that take it.
        auto invoke = [&](auto&&... a) -> decltype(auto) {
          if constexpr (takesContext<Method, F>())
            return handler(call, std::forward<decltype(a)>(a)...);
          else
            return handler(std::forward<decltype(a)>(a)...);
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
          if constexpr (std::is_void_v<R>)
            invoke(argumentAs<std::tuple_element_t<I, Params>>(args[I])...);
          else
            *static_cast<R*>(result->slot()) = invoke(argumentAs<std::tuple_element_t<I, Params>>(args[I])...);
        }
        (std::make_index_sequence<Traits::arity>{});
      });
}

// A deep copy of a record through its table (answers must not hand out the state's records).
template <class T>
std::unique_ptr<T> copyOf(const std::unique_ptr<T>& from) {
  std::unique_ptr<T> to;
  const TypeInfo& t = typeOf<std::unique_ptr<T>>();
  jsonToSlot(slotToJson(t, &from), t, &to, "");
  return to;
}

// The same for a record a handler was handed as the interface's const pointer: the table reads
// records from their slot, so the record is lent to one for the time of the copy.
template <class T>
std::unique_ptr<T> copyOf(const T* from) {
  std::unique_ptr<T> lent(const_cast<T*>(from));
  struct GiveBack {
    std::unique_ptr<T>& slot;
    ~GiveBack() { static_cast<void>(slot.release()); }
  } giveBack{lent};
  return copyOf(lent);
}

}  // namespace zel::sim
