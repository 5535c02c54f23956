/*
 * Answers the module service, whose calls carry their instance in a header rather than as a
 * parameter. served turns that header into the instance, whose module then gives the status
 * variable definitions, while the instance holds only which variable each ident is bound to.
 * RequestAction follows ident, definition and bound variable, then writes through writeVariable.
 * The settings exist in three copies: SelectDevice edits pending, ApplyChanges copies pending to
 * applied, and SaveSettings copies applied to saved.
 */
#include "Handlers.h"
#include "tools/sim/InstanceLinks.h"
#include "tools/sim/VariableWrites.h"

#include "api/UZELModule.h"
#include "client/base/Errors.h"

#include <algorithm>
#include <utility>

namespace zel::sim {
namespace {

// The instance that the request's TIDHeader names: the module service has no other way to
// say which one it speaks for.
Instance& served(KernelData& data, const CallContext& call) {
  const TIDHeader* header = call.header<TIDHeader>();
  if (header == nullptr) clientFault("the request names no instance: its TIDHeader is not found");
  // The range is checked before the narrowing cast: cut to 16 bits, 65537 would become 1 and name
  // another instance.
  if (header->ID < 0 || header->ID > 0xFFFF || !data.instances.contains(static_cast<ID>(header->ID)))
    serverFault("instance #" + std::to_string(header->ID) + " does not exist");
  return data.instances.at(static_cast<ID>(header->ID));
}

std::string instanceName(const CallContext& call) {
  // Reads the header without a null check, so call it only after served has accepted the request.
  return "instance #" + std::to_string(call.header<TIDHeader>()->ID);
}

// The status variable as the instance's module defines it.
const TZELStatusVariable& definition(KernelData& data, const CallContext& call, const std::string& ident) {
  // The reference returned points into the module's own definition, which its instances share;
  // record copies it before filling in a variable ID.
  const Module& module = data.modules.module(served(data, call).module);
  for (const auto& sv : module.statusVariables)
    if (sv->VariableIdent == ident) return *sv;
  serverFault("status variable '" + ident + "' of " + instanceName(call) + " does not exist");
}

ID boundVariable(const Instance& instance, const std::string& ident) {
  const auto it = instance.variables.find(ident);
  // 0 stands both for an ident never bound and for one unbound later. Using find keeps a read from
  // adding an entry.
  return it != instance.variables.end() ? it->second : ID{0};
}

// The module's status variable with the instance's variable.
std::unique_ptr<TZELStatusVariable> record(const Instance& instance, const TZELStatusVariable& sv) {
  auto r = copyOf(&sv);
  r->VariableID = boundVariable(instance, sv.VariableIdent);
  return r;
}

// The action's value as the variable takes it, by the rules of the data file's values.
template <class T>
T valueAs(const Variant& value, ID variable) {
  // The value is converted into a local first, so a failed conversion leaves the variable
  // untouched, and the error is turned into a fault that names the variable.
  T out{};
  try {
    jsonToSlot(variantToJson(value), typeOf<T>(), &out, "Value");
  } catch (const ConversionError& e) {
    serverFault("variable #" + std::to_string(variable) + " cannot take the value (" + e.what() + ")");
  }
  return out;
}

template <class T>
bool replace(T& field, T value) {
  const T old = std::exchange(field, std::move(value));
  return old != field;
}

// Sets the variable's value from the action's; whether it changed.
bool assign(TZELVarValue& x, const Variant& value, ID variable) {
  switch (x.ValueType) {
    case vtBoolean:
      return replace(x.ValueBoolean, valueAs<bool>(value, variable));
    case vtInteger:
      return replace(x.ValueInteger, valueAs<std::int32_t>(value, variable));
    case vtFloat:
      return replace(x.ValueFloat, valueAs<double>(value, variable));
    case vtString:
      return replace(x.ValueString, valueAs<std::string>(value, variable));
    case vtVariant:
      // A variant takes the value with its own type, so no conversion is needed.
      return replace(x.ValueVariant, value);
    case vtArray:
      break;
  }
  // Reached for vtArray. The fault leaves writeVariable before it stamps the times or tells the
  // sessions.
  serverFault("variable #" + std::to_string(variable) + " is of type vtArray, which an action cannot set");
}

}  // namespace

// Each call speaks for the instance its TIDHeader names. An action writes its value into the
// status variable's variable as the variable manager's writes do.
void addModuleHandlers(Dispatcher& dispatch, KernelData& data) {
  dispatch.on(ops::StatusVariableExists, [&data](const CallContext& call, const std::string& ident) {
    const Module& module = data.modules.module(served(data, call).module);
    // An unknown ident answers false here, whereas an unknown instance is still a fault.
    return std::ranges::any_of(module.statusVariables, [&](const auto& sv) { return sv->VariableIdent == ident; });
  });
  dispatch.on(ops::GetStatusVariable, [&data](const CallContext& call, const std::string& ident) {
    return record(served(data, call), definition(data, call, ident));
  });
  dispatch.on(ops::GetStatusVariables, [&data](const CallContext& call) {
    const Instance& instance = served(data, call);
    TZELStatusVariables out;
    for (const auto& sv : data.modules.module(instance.module).statusVariables) out.push_back(record(instance, *sv));
    return out;
  });
  dispatch.on(ops::GetStatusVariableIDs, [&data](const CallContext& call) {
    TStringArray idents;
    for (const auto& sv : data.modules.module(served(data, call).module).statusVariables)
      idents.push_back(sv->VariableIdent);
    return idents;
  });
  dispatch.on(ops::GetStatusVariableID, [&data](const CallContext& call, const std::string& ident) {
    // Called for its check: an unknown ident is a fault, while a known but unbound one answers 0.
    definition(data, call, ident);
    return boundVariable(served(data, call), ident);
  });
  // 0 unbinds; any other ID must be a variable of the status variable's type.
  dispatch.on(ops::SetStatusVariableID, [&data](const CallContext& call, const std::string& ident, ID variable) {
    const TZELStatusVariable& sv = definition(data, call, ident);
    // Only the checks of typedValue are wanted. They run before the binding is touched, so a bad
    // ID keeps the old one.
    if (variable != 0) typedValue(data, variable, sv.VariableType);
    Instance& instance = served(data, call);
    instance.variables[ident] = variable;
    instance.lastChange = now();
  });
  dispatch.on(ops::RequestAction, [&data](const CallContext& call, const std::string& ident, const Variant& value) {
    const TZELStatusVariable& sv = definition(data, call, ident);
    const std::string what = "status variable '" + ident + "' of " + instanceName(call);
    // Faults come in a fixed order: unknown ident, no action, no variable bound, and then those of
    // the write itself.
    if (!sv.VariableHasAction) serverFault(what + " has no action");
    const ID variable = boundVariable(served(data, call), ident);
    if (variable == 0) serverFault(what + " has no variable");
    writeVariable(data, variable, sv.VariableType, [&](TZELVarValue& x) { return assign(x, value, variable); });
    // The action has stored plain text, so a flag left from earlier Base64 content would make
    // reads misreport it. It is cleared only once the write has succeeded.
    if (sv.VariableType == vtString) data.variables.at(variable).record->VariableIsBinary = false;
  });
  dispatch.on(ops::SupportsSearching,
              [&data](const CallContext& call) { return data.modules.module(served(data, call).module).searching; });
  dispatch.on(ops::DoSearching, [&data](const CallContext& call, bool enable) {
    Instance& instance = served(data, call);
    // Only switching on needs a module that can search; switching off is accepted for any.
    if (enable && !data.modules.module(instance.module).searching)
      serverFault(instanceName(call) + " cannot search for devices");
    instance.searching = enable;
  });
  dispatch.on(ops::IsSearching, [&data](const CallContext& call) { return served(data, call).searching; });
  // The device found is a change to the settings, pending until applied.
  dispatch.on(ops::SelectDevice, [&data](const CallContext& call, std::int32_t device) {
    Instance& instance = served(data, call);
    if (!instance.searching) serverFault(instanceName(call) + " is not searching");
    // Stopping the search later does not discard this choice, as DoSearching changes only the
    // flag.
    instance.pending.device = device;
  });
  dispatch.on(ops::LoadSettings, [&data](const CallContext& call) {
    Instance& instance = served(data, call);
    // Drops unapplied changes as well: afterwards all three copies are equal and HasChanges
    // answers false.
    instance.applied = instance.pending = instance.saved;
  });
  dispatch.on(ops::SaveSettings, [&data](const CallContext& call) {
    Instance& instance = served(data, call);
    // Saves what is applied, not what is pending. With device 1 applied and 2 selected, this saves
    // 1; after ApplyChanges it saves 2.
    instance.saved = instance.applied;
  });
  dispatch.on(ops::HasChanges, [&data](const CallContext& call) {
    const Instance& instance = served(data, call);
    return instance.pending != instance.applied;
  });
  dispatch.on(ops::ResetChanges, [&data](const CallContext& call) {
    Instance& instance = served(data, call);
    instance.pending = instance.applied;
  });
  dispatch.on(ops::ApplyChanges, [&data](const CallContext& call) {
    Instance& instance = served(data, call);
    // std::exchange copies pending into applied and returns the old applied settings, so
    // lastChange moves only if the two differed. Applying twice in a row stamps it at most once.
    if (std::exchange(instance.applied, instance.pending) != instance.pending) instance.lastChange = now();
  });
}

}  // namespace zel::sim
