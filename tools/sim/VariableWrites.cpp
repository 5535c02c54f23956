/*
 * Holds the parts of a variable write that do not depend on the value's C++ type: typedValue finds
 * the value and refuses another type, and postWrite queues the message for the sessions. The
 * writeVariable template calls the first before the change and the second after it.
 */
#include "VariableWrites.h"

#include "MessageSessions.h"

namespace zel::sim {
namespace {

std::string typeName(TZELVarType t) { return std::string(EnumTraits<TZELVarType>::names.at(t)); }

// A value as a message carries it: a simple value as itself, an array as nothing.
Variant messageData(const TZELVarValue& value) {
  switch (value.ValueType) {
    case vtBoolean:
      return value.ValueBoolean;
    case vtInteger:
      return value.ValueInteger;
    case vtFloat:
      return value.ValueFloat;
    case vtString:
      return value.ValueString;
    case vtVariant:
      return value.ValueVariant;
    case vtArray:
      break;
  }
  return {};
}

}  // namespace

TZELVarValue& typedValue(KernelData& data, ID id, TZELVarType type) {
  TZELVarValue& value = *data.variables.at(id).record->VariableValue;
  if (value.ValueType != type)
    serverFault("variable #" + std::to_string(id) + " is of type " + typeName(value.ValueType) + ", not " +
                typeName(type));
  return value;
}

void postWrite(KernelData& data, ID id) {
  const TZELVariable& rec = *data.variables.at(id).record;
  // Time and value are read from the record, so the change and its stamp must already be in place;
  // called earlier, this would announce the old value.
  data.sessions.post(TZELMessage{.TimeStamp = rec.VariableUpdated,
                                 .SenderID = id,
                                 .Message_ = kVariableWritten,
                                 .Data = messageData(*rec.VariableValue)});
}

}  // namespace zel::sim
