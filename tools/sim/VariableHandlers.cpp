/*
 * Answers the variable service: typed reads and writes, profiles, and the operations it shares
 * with other kinds of object. The registered handlers hold a reference to the kernel data, which
 * must outlive them. A read goes through typed, which refuses a variable of another type; a write
 * goes through write, which adds the refusal list, the change itself and the time stamps. The
 * string handlers also keep VariableIsBinary in step with the stored text.
 */
#include "Handlers.h"
#include "ObjectHandlers.h"

#include "api/UZELVariableManager.h"
#include "client/Base64.h"

#include <utility>

namespace zel::sim {
namespace {

std::string typeName(TZELVarType t) { return std::string(EnumTraits<TZELVarType>::names.at(t)); }

// The variable's value, when it is of this type.
TZELVarValue& typed(KernelData& data, ID id, TZELVarType type) {
  TZELVarValue& value = *data.variables.at(id).record->VariableValue;
  if (value.ValueType != type)
    serverFault("variable #" + std::to_string(id) + " is of type " + typeName(value.ValueType) + ", not " +
                typeName(type));
  return value;
}

// Checks the type and the refusal list, applies the change and stamps the times.
template <class F>
void write(KernelData& data, ID id, TZELVarType type, F&& change) {
  // The type is checked before the refusal list, so a write of the wrong type to a refused
  // variable reports the type. Both checks come before the change, so a fault leaves value and
  // times as they were.
  TZELVarValue& value = typed(data, id, type);
  if (data.writeFaults.contains(id)) serverFault("write to variable #" + std::to_string(id) + " refused");
  const bool changed = change(value);
  TZELVariable& rec = *data.variables.at(id).record;
  // Stamped even when the value stays the same. Writing 20 over 20 moves VariableUpdated only;
  // writing 21 moves both times, and copying the stamp makes them exactly equal.
  rec.VariableUpdated = now();
  if (changed) rec.VariableChanged = rec.VariableUpdated;
}

// The write of a simple value: the variable changes when the value differs.
template <class T>
Handler writeOf(KernelData& data, TZELVarType type, T TZELVarValue::*field) {
  // The type and field are captured by value because they are parameters of writeOf, which has
  // returned long before the handler runs.
  return [&data, type, field](Call& c) {
    const T v = c.arg<T>("VarValue");
    // std::exchange stores v and returns the old value, so the comparison is old against new. A
    // NaN differs even from itself, so writing one counts as a change each time.
    write(data, c.arg<ID>("VariableID"), type, [&](TZELVarValue& x) { return std::exchange(x.*field, v) != v; });
  };
}

template <class T>
Handler readOf(KernelData& data, TZELVarType type, T TZELVarValue::*field) {
  // The type is checked at each call, since the ID is known only then.
  return [&data, type, field](Call& c) { c.result(typed(data, c.arg<ID>("VariableID"), type).*field); };
}

// Names the operations and parameters for the shared object handlers. They are plain strings, so a
// misspelt one still compiles.
constexpr ObjectOperations kOperations{.service = "IZELVariableManager",
                                       .create = "CreateVariable",
                                       .createEx = "CreateVariableEx",
                                       .remove = "DeleteVariable",
                                       .exists = "VariableExists",
                                       .check = "CheckVariable",
                                       .get = "GetVariable",
                                       .getMany = "GetVariables",
                                       .list = "GetVariableList",
                                       .idOf = "GetVariableID",
                                       .idByName = "GetVariableIDByName",
                                       .typeParam = "VarType",
                                       .idParam = "VariableID",
                                       .idsParam = "VariableIDs",
                                       .nameParam = "VarName"};

}  // namespace

void addVariableHandlers(Dispatcher& dispatch, KernelData& data) {
  const std::string_view vm = kOperations.service;
  auto& variables = data.variables;
  addObjectHandlers<TZELVarType, TZELVariables>(dispatch, data, variables, &KernelData::addVariable, kOperations);
  dispatch.on(vm, "SetVariableUseCustomProfile", [&variables](Call& c) {
    variables.at(c.arg<ID>("VariableID")).useCustomProfile = c.arg<bool>("UseCustomProfile");
  });
  dispatch.on(vm, "SetVariableCustomProfile", [&variables](Call& c) {
    Variable& v = variables.at(c.arg<ID>("VariableID"));
    // The record gets its own copy, leaving the call's argument in place.
    v.record->VariableProfile = copyOf(c.arg<std::unique_ptr<TZELVarProfile>>("Profile"));
  });
  dispatch.on(vm, "ReadVariableBoolean", readOf(data, vtBoolean, &TZELVarValue::ValueBoolean));
  dispatch.on(vm, "ReadVariableInteger", readOf(data, vtInteger, &TZELVarValue::ValueInteger));
  dispatch.on(vm, "ReadVariableFloat", readOf(data, vtFloat, &TZELVarValue::ValueFloat));
  dispatch.on(vm, "ReadVariableString", readOf(data, vtString, &TZELVarValue::ValueString));
  dispatch.on(vm, "WriteVariableBoolean", writeOf(data, vtBoolean, &TZELVarValue::ValueBoolean));
  dispatch.on(vm, "WriteVariableInteger", writeOf(data, vtInteger, &TZELVarValue::ValueInteger));
  dispatch.on(vm, "WriteVariableFloat", writeOf(data, vtFloat, &TZELVarValue::ValueFloat));
  // Binary content is kept as its Base64 text with VariableIsBinary set, so that every read
  // can carry it in XML; plain text goes Base64-encoded only when the caller asks for that.
  dispatch.on(vm, "ReadVariableStringEx", [&data](Call& c) {
    const ID id = c.arg<ID>("VariableID");
    const std::string& text = typed(data, id, vtString).ValueString;
    // A reference into the call's arguments: setting it below changes the argument itself, not a
    // local copy.
    bool& encoded = c.arg<bool>("Base64Encoded");
    // Binary content is already stored as Base64, so it is returned as it is; encoding it here
    // would do so twice. Plain "Hi" is returned as "SGk=" if the caller asked for Base64.
    if (data.variables.at(id).record->VariableIsBinary) {
      encoded = true;
      c.result(text);
    } else {
      c.result(encoded ? base64Encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) : text);
    }
  });
  dispatch.on(vm, "WriteVariableStringEx", [&data](Call& c) {
    const ID id = c.arg<ID>("VariableID");
    const bool encoded = c.arg<bool>("Base64Encoded");
    std::string v = c.arg<std::string>("VarValue");
    if (encoded) {
      try {
        // Decoding also rejects bad input before anything is written. Re-encoding matters for the
        // comparison below: the same bytes always give the same text, so they do not count as a
        // change.
        v = base64Encode(base64Decode(v));  // one canonical form
      } catch (const ConversionError&) {
        clientFault("parameter 'VarValue' is not Base64");
      }
    }
    write(data, id, vtString, [&](TZELVarValue& x) { return std::exchange(x.ValueString, v) != v; });
    // Set after the write, so that a refused write, which leaves by a fault, keeps the old flag
    // with the old text.
    data.variables.at(id).record->VariableIsBinary = encoded;
  });
  dispatch.on(vm, "WriteVariableString", [&data](Call& c) {
    const ID id = c.arg<ID>("VariableID");
    const std::string v = c.arg<std::string>("VarValue");
    write(data, id, vtString, [&](TZELVarValue& x) { return std::exchange(x.ValueString, v) != v; });
    data.variables.at(id).record->VariableIsBinary = false;
  });
}

}  // namespace zel::sim
