/*
 * Serves the variable manager: addObjectHandlers supplies creation, deletion and lookups, and the
 * typed reads and writes of values are added here. Reads go through typedValue and writes through
 * writeVariable, each given the type that the operation stands for. A write passes a callback that
 * stores the new value and reports whether it differs from the old one. Strings carry a second
 * piece of state, the record's VariableIsBinary, which each string write updates after the value.
 */
#include "Handlers.h"
#include "ObjectHandlers.h"
#include "tools/sim/VariableWrites.h"

#include "api/UZELVariableManager.h"
#include "client/base/Base64.h"

#include <utility>

namespace zel::sim {
namespace {

// The write of a simple value: the variable changes when the value differs.
template <class T>
auto writeOf(KernelData& data, TZELVarType type, T TZELVarValue::*field) {
  // type and field are captured by copy because they are parameters and end with this call, long
  // before the handler runs. The two have to match, as vtInteger does with ValueInteger.
  return [&data, type, field](ID id, const T& v) {
    // std::exchange stores v and yields the old value: writing 5 over 5 reports no change, 7 over
    // 5 a change. A floating-point NaN always counts as one, since it differs even from itself.
    writeVariable(data, id, type, [&](TZELVarValue& x) { return std::exchange(x.*field, v) != v; });
  };
}

template <class T>
auto readOf(KernelData& data, TZELVarType type, T TZELVarValue::*field) {
  // The lambda's deduced return type is a plain value, so the answer is a copy and not a reference
  // into the variable.
  return [&data, type, field](ID id) { return typedValue(data, id, type).*field; };
}

}  // namespace

void addVariableHandlers(Dispatcher& dispatch, KernelData& data) {
  auto& variables = data.variables;
  addObjectHandlers<TZELVarType, TZELVariables>(
      dispatch, data, variables, &KernelData::addVariable,
      ObjectOperations{ops::CreateVariable, ops::CreateVariableEx, ops::DeleteVariable, ops::VariableExists,
                       ops::CheckVariable, ops::GetVariable, ops::GetVariables, ops::GetVariableList,
                       ops::GetVariableID, ops::GetVariableIDByName});
  dispatch.on(ops::SetVariableUseCustomProfile,
              [&variables](ID id, bool useCustom) { variables.at(id).useCustomProfile = useCustom; });
  dispatch.on(ops::SetVariableCustomProfile, [&variables](ID id, const TZELVarProfile* profile) {
    // A null profile removes the one stored; any other is copied into the record.
    variables.at(id).record->VariableProfile = profile != nullptr ? copyOf(profile) : nullptr;
  });
  dispatch.on(ops::ReadVariableBoolean, readOf(data, vtBoolean, &TZELVarValue::ValueBoolean));
  dispatch.on(ops::ReadVariableInteger, readOf(data, vtInteger, &TZELVarValue::ValueInteger));
  dispatch.on(ops::ReadVariableFloat, readOf(data, vtFloat, &TZELVarValue::ValueFloat));
  dispatch.on(ops::ReadVariableString, readOf(data, vtString, &TZELVarValue::ValueString));
  dispatch.on(ops::WriteVariableBoolean, writeOf(data, vtBoolean, &TZELVarValue::ValueBoolean));
  dispatch.on(ops::WriteVariableInteger, writeOf(data, vtInteger, &TZELVarValue::ValueInteger));
  dispatch.on(ops::WriteVariableFloat, writeOf(data, vtFloat, &TZELVarValue::ValueFloat));
  // Binary content is kept as its Base64 text with VariableIsBinary set, so that every read
  // can carry it in XML; plain text goes Base64-encoded only when the caller asks for that.
  dispatch.on(ops::ReadVariableStringEx, [&data](ID id, bool& encoded) {
    // encoded works both ways: it comes in as the caller's wish for Base64 and goes out saying
    // whether the answer is Base64. Binary content is stored encoded already, so encoding it again
    // would double it. Plain "abc" goes out as "YWJj" if asked for, otherwise unchanged.
    const std::string& text = typedValue(data, id, vtString).ValueString;
    if (data.variables.at(id).record->VariableIsBinary) {
      encoded = true;
      return text;
    }
    return encoded ? base64Encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) : text;
  });
  dispatch.on(ops::WriteVariableStringEx, [&data](ID id, std::string v, bool encoded) {
    if (encoded) {
      try {
        // Decoding proves that the text is Base64, and encoding again gives equal bytes equal
        // text, so the comparison below sees a change only where the content differs.
        v = base64Encode(base64Decode(v));  // one canonical form
      } catch (const ConversionError&) {
        clientFault("parameter 'VarValue' is not Base64");
      }
    }
    writeVariable(data, id, vtString, [&](TZELVarValue& x) { return std::exchange(x.ValueString, v) != v; });
    // Set only once writeVariable has returned, so a write that faults leaves the old flag with
    // the old value.
    data.variables.at(id).record->VariableIsBinary = encoded;
  });
  dispatch.on(ops::WriteVariableString, [&data](ID id, const std::string& v) {
    writeVariable(data, id, vtString, [&](TZELVarValue& x) { return std::exchange(x.ValueString, v) != v; });
    // A plain write ends the binary state; with the flag left on, ReadVariableStringEx would
    // present this text as Base64.
    data.variables.at(id).record->VariableIsBinary = false;
  });
}

}  // namespace zel::sim
