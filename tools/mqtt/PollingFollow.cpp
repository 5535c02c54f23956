/*
 * Reads every watched variable anew on each look and reports them all, changed or not, so finding
 * the real changes is left to the caller.
 */
#include "VariableFollow.h"

#include "api/UZELVariableManager.h"

namespace zel::mqtt {
namespace {

class PollingFollow final : public VariableFollow {
 public:
  explicit PollingFollow(IZELVariableManager& variables) : variables_(variables) {}

  void watch(TVariableIDs ids) override { ids_ = std::move(ids); }

  KernelNews look() override {
    KernelNews news;
    // With nothing to watch, the kernel is not asked.
    if (ids_.empty()) return news;
    for (std::unique_ptr<TZELVariable>& r : variables_.GetVariables(ids_)) news.variables.emplace_back(std::move(r));
    return news;
  }

 private:
  // Not owned: the manager has to outlive this object.
  IZELVariableManager& variables_;
  TVariableIDs ids_;
};

}  // namespace

std::unique_ptr<VariableFollow> pollingFollow(IZELVariableManager& variables) {
  return std::make_unique<PollingFollow>(variables);
}

}  // namespace zel::mqtt
