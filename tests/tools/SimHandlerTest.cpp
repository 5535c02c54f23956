// The simulator's handlers are typed by their operation's handle: the decoded arguments reach
// them as the interface's parameters, and one whose signature does not fit does not compile.
#include "api/UZELScriptEngine.h"
#include "api/UZELVariableManager.h"
#include "tools/sim/Call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zel::sim::fitsOperation;

// Fits: the interface's parameters, its result.
static_assert(fitsOperation<&IZELVariableManager::WriteVariableBoolean, decltype([](std::uint16_t, bool) {})>());
// The in-out flag is matched by a non-const reference. The explicit std::string makes the lambda's
// deduced result a string and not a const char pointer.
static_assert(fitsOperation<&IZELVariableManager::ReadVariableStringEx,
                            decltype([](std::uint16_t, bool& encoded) { return std::string(encoded ? "a" : ""); })>());
// Does not fit: a parameter missing, one too many, a wrong type, a wrong result, a missing result.
static_assert(!fitsOperation<&IZELVariableManager::WriteVariableBoolean, decltype([](std::uint16_t) {})>());
static_assert(!fitsOperation<&IZELVariableManager::ReadVariableBoolean, decltype([](std::uint16_t, bool) {})>());
// GetVariableID looks a variable up by its name, so a handler that takes an integer must be
// refused even though it returns something.
static_assert(!fitsOperation<&IZELVariableManager::GetVariableID, decltype([](std::uint16_t) { return 0; })>());
// A std::string has no conversion to the bool that this read returns.
static_assert(
    !fitsOperation<&IZELVariableManager::ReadVariableBoolean, decltype([](std::uint16_t) { return std::string(); })>());
// A handler that returns nothing would leave the read without a value to answer with.
static_assert(!fitsOperation<&IZELVariableManager::ReadVariableInteger, decltype([](std::uint16_t) {})>());

// The slots the dispatch decodes into, one per parameter of the operation's table row.
std::vector<zel::AnyValue> slotsOf(const zel::OperationInfo& op) {
  // The slots follow the table's order, so args[i] belongs to parameter i; the tests below index
  // them by position.
  std::vector<zel::AnyValue> args;
  for (const zel::ParamInfo& p : op.params) args.emplace_back(p.type());
  return args;
}

// Plays the dispatch by hand: slot 0 is filled with 12, the handler runs, and its outputs are read
// back from the slots as "#12" and true.
TEST(SimHandler, TakesTheArgumentsAsTheInterfaceDoesAndSetsInOutValuesAndTheResult) {
  const zel::OperationInfo& op = IZELVariableManager::Service().operations[ops::ReadVariableStringEx.row()];
  std::vector<zel::AnyValue> args = slotsOf(op);
  *static_cast<std::uint16_t*>(args[0].slot()) = 12;
  // Made from the operation's own result type, which is what allows the cast of its slot to
  // std::string below.
  zel::AnyValue result(op.result());
  const auto handler =
      zel::sim::typedHandler<&IZELVariableManager::ReadVariableStringEx>([](std::uint16_t id, bool& encoded) {
        // Writes through the reference into args[1], where the last expectation finds it.
        encoded = true;
        return "#" + std::to_string(id);
      });
  handler(args, &result);
  EXPECT_EQ(*static_cast<std::string*>(result.slot()), "#12");
  EXPECT_TRUE(*static_cast<bool*>(args[1].slot()));
}

TEST(SimHandler, TakesAnInputRecordAsAPointerAndAnInOutRecordByReference) {
  const zel::OperationInfo& op = IZELScriptEngine::Service().operations[ops::ExecuteTextEx.row()];
  // The casts of the slots below are unchecked: they hold only if row() led to the operation whose
  // parameters they assume.
  EXPECT_EQ(op.name, "ExecuteTextEx");
  std::vector<zel::AnyValue> args = slotsOf(op);
  *static_cast<std::string*>(args[0].slot()) = "echo";
  const auto handler = zel::sim::typedHandler<&IZELScriptEngine::ExecuteTextEx>(
      [](const std::string& text, const std::string&, bool, std::unique_ptr<TZELExecuteInfo>& info) {
        // The handler creates the record itself; the unique_ptr it assigns to lives in args[3], so
        // the record outlives the call.
        info = std::make_unique<TZELExecuteInfo>();
        info->ScriptResult = text;
      });
  // No result slot is passed, as this handler returns nothing and answers through its in-out
  // record.
  handler(args, nullptr);
  const auto& info = *static_cast<std::unique_ptr<TZELExecuteInfo>*>(args[3].slot());
  // Stops the test here on an empty pointer, before the next line would dereference it.
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ScriptResult, "echo");

  const zel::OperationInfo& profile = IZELVariableManager::Service().operations[ops::SetVariableCustomProfile.row()];
  std::vector<zel::AnyValue> withRecord = slotsOf(profile);
  // The slot owns the record through a unique_ptr, while the handler below sees only a plain
  // pointer to it.
  auto& slot = *static_cast<std::unique_ptr<TZELVarProfile>*>(withRecord[1].slot());
  slot = std::make_unique<TZELVarProfile>();
  slot->ProfileName = "Temperatur";
  // Three outcomes stay distinct: "(none)" if the handler never ran, "(null)" if it got no record,
  // otherwise the profile's name.
  std::string seen = "(none)";
  zel::sim::typedHandler<&IZELVariableManager::SetVariableCustomProfile>(
      [&seen](std::uint16_t, const TZELVarProfile* p) { seen = p != nullptr ? p->ProfileName : "(null)"; })(withRecord,
                                                                                                            nullptr);
  EXPECT_EQ(seen, "Temperatur");
}

}  // namespace
