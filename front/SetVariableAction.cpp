#include "Actions.h"
#include "UFunctions.h"
#include "access/VariableWrite.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"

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
    const TZELVarType type = variable->VariableValue->ValueType;
    // Only a string's word is text for the kernel; the number rules read the word as it stands.
    access::writeVariableText(*variables, id, type, type == vtString ? run.codeset.toUtf8(value) : value,
                              run.decimalSeparator);
    record.Success = true;
    record.Message.clear();
  } catch (const access::UnknownVariableType&) {
    record.Success = false;
    record.Message = "Unknown variable type.";
  } catch (...) {
    record.Success = false;
    record.Message = "Variable type mismatch.";
  }
}

}  // namespace zel::front
