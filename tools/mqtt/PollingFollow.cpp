#include "VariableFollow.h"

#include "api/UZELVariableManager.h"

namespace zel::mqtt {
namespace {

class PollingFollow final : public VariableFollow {
 public:
  explicit PollingFollow(IZELVariableManager& variables) : variables_(variables) {}

  void watch(TVariableIDs ids) override {
    ids_ = std::move(ids);
    fresh_ = true;
  }

  KernelNews look() override {
    KernelNews news;
    news.resync = fresh_;
    if (!ids_.empty()) news.variables = variables_.GetVariables(ids_);
    fresh_ = false;
    return news;
  }

 private:
  IZELVariableManager& variables_;
  TVariableIDs ids_;
  bool fresh_ = true;
};

}  // namespace

std::unique_ptr<VariableFollow> pollingFollow(IZELVariableManager& variables) {
  return std::make_unique<PollingFollow>(variables);
}

}  // namespace zel::mqtt
