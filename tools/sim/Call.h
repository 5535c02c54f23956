// One decoded call as a handler sees it: arguments and result by declared name and C++ type.
#pragma once

#include "tools/JsonValues.h"

#include "client/Errors.h"
#include "client/Service.h"
#include "client/TypeInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zel::sim {

// The type asked for must be the table's, so a changed table shows up as a clear fault.
class Call {
 public:
  Call(const OperationInfo& op, std::vector<AnyValue>& args, AnyValue* result)
      : op_(op), args_(args), result_(result) {}

  template <class T>
  T& arg(std::string_view name) {
    for (std::size_t i = 0; i < op_.params.size(); ++i)
      if (op_.params[i].name == name) {
        if (&op_.params[i].type() != &typeOf<T>()) mismatch("parameter " + std::string(name));
        return *static_cast<T*>(args_[i].slot());
      }
    mismatch("parameter " + std::string(name));
  }

  template <class T>
  void result(T value) {
    if (result_ == nullptr || &result_->type() != &typeOf<T>()) mismatch("result");
    *static_cast<T*>(result_->slot()) = std::move(value);
  }

 private:
  [[noreturn]] void mismatch(const std::string& what) const {
    throw UsageError("the simulator's " + std::string(op_.name) + " does not match the table's " + what);
  }
  const OperationInfo& op_;
  std::vector<AnyValue>& args_;
  AnyValue* result_;
};

using Handler = std::function<void(Call&)>;

// A deep copy of a record through its table (answers must not hand out the state's records).
template <class T>
std::unique_ptr<T> copyOf(const std::unique_ptr<T>& from) {
  std::unique_ptr<T> to;
  const TypeInfo& t = typeOf<std::unique_ptr<T>>();
  jsonToSlot(slotToJson(t, &from), t, &to, "");
  return to;
}

}  // namespace zel::sim
