/*
 * Looks up an action's argument word through the caller's resolver and logs the outcome, leaving
 * the position unmoved.
 */
#include "Actions.h"

namespace zel::front {

TDebug& BeginAction(RunState& run, std::string_view action,
                    std::int32_t (*resolve)(IZELKernel&, std::string_view, const Codeset&)) {
  // Resolving comes before the append, so a resolver that throws leaves no half-filled record in
  // the list.
  const std::int32_t resolved = resolve(*run.Kernel, run.word(run.position), run.codeset);
  TDebug& record = run.DebugList->emplace_back();
  record.Action = action;
  record.Parameter = run.word(run.position);
  record.ID = static_cast<std::uint16_t>(resolved);  // the kernel's IDs are the low 16 bits
  return record;
}

}  // namespace zel::front
