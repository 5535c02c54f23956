#include "VariableFollow.h"

#include "access/VariableWatch.h"

#include <chrono>

namespace zel::mqtt {
namespace {

// The library's watch: a message session tells which variables to read again (or, asked for,
// a poll of them all). The bridge drives the recovery: a kernel out of reach is thrown to it,
// and its next sync watches anew.
class WatchFollow final : public VariableFollow {
 public:
  WatchFollow(IZELKernel& kernel, access::WatchSettings settings) : kernel_(kernel), settings_(settings) {}

  void watch(TVariableIDs ids) override {
    if (ids == ids_) return;  // the same list: the session goes on
    watch_.reset();
    ids_ = std::move(ids);
  }

  KernelNews look() override {
    KernelNews news;
    if (ids_.empty()) return news;  // an empty list would be every variable to the watch
    if (!watch_) {
      auto made = std::make_unique<access::VariableWatch>(kernel_, ids_, settings_);
      made->start();
      watch_ = std::move(made);
      // What changed between the bridge's own read and the watch's first one.
      for (access::VariableState& s : watch_->present()) news.variables.push_back(std::move(s.record));
    }
    for (access::WatchEvent& e : watch_->next(std::chrono::steady_clock::now())) {
      switch (e.kind) {
        case access::WatchEvent::Kind::Changed:
        case access::WatchEvent::Kind::Updated:
          news.variables.push_back(std::move(e.variable.record));
          break;
        case access::WatchEvent::Kind::Removed:
          news.removed = true;
          break;
        case access::WatchEvent::Kind::Unreachable:
          watch_.reset();
          std::rethrow_exception(e.error);
        case access::WatchEvent::Kind::Resync:
        case access::WatchEvent::Kind::Reachable:
          break;
      }
    }
    return news;
  }

 private:
  IZELKernel& kernel_;
  access::WatchSettings settings_;
  TVariableIDs ids_;
  std::unique_ptr<access::VariableWatch> watch_;
};

}  // namespace

std::unique_ptr<VariableFollow> watchFollow(IZELKernel& kernel, std::optional<std::chrono::milliseconds> poll) {
  access::WatchSettings settings;
  if (poll) {
    settings.mode = access::WatchSettings::Mode::Polling;
    settings.interval = *poll;
  }
  return std::make_unique<WatchFollow>(kernel, settings);
}

}  // namespace zel::mqtt
