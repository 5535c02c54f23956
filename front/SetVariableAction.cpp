#include "Actions.h"
#include "TextToNumber.h"
#include "UFunctions.h"
#include "api/UZELVariableManager.h"

namespace zel::front {

void SetVariableAction(RunState& run) {
  TDebug& record = BeginAction(run, "Set", &ResolveVariableID);
  const std::uint16_t id = record.ID;

  // Existence check and record fetch are not guarded.
  const auto variables = run.Kernel->GetVariableManager();
  if (!variables->VariableExists(id)) {
    record.Success = false;
    record.Message = "Variable does not exist or ID not valid.";
    return;  // the value word stays for the next iteration to examine
  }
  const std::unique_ptr<TZELVariable> variable = variables->GetVariable(id);
  ++run.position;  // from here on the value word counts as taken
  const std::string& value = run.word(run.position);

  try {
    if (!variable || !variable->VariableValue) throw ConversionError("The kernel sent no value record");
    switch (variable->VariableValue->ValueType) {
      case vtBoolean:
        variables->WriteVariableBoolean(id, textToBoolean(value, run.decimalSeparator));
        break;
      case vtInteger:
        variables->WriteVariableInteger(id, textToInteger(value));
        break;
      case vtFloat:
        variables->WriteVariableFloat(id, textToFloat(value, run.decimalSeparator));
        break;
      case vtString:
        variables->WriteVariableString(id, run.codeset.toUtf8(value));
        break;
      default:
        record.Success = false;
        record.Message = "Unknown variable type.";
        return;
    }
    record.Success = true;
    record.Message.clear();
  } catch (...) {
    record.Success = false;
    record.Message = "Variable type mismatch.";
  }
}

}  // namespace zel::front
