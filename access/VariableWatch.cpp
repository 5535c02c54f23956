#include "VariableWatch.h"

#include "api/UZELObjectManager.h"
#include "api/UZELSOAPServer.h"
#include "api/UZELVariableManager.h"
#include "client/Errors.h"
#include "client/ValueJson.h"

#include <algorithm>
#include <set>
#include <thread>

namespace zel::access {
namespace {

// The same value: compared by its JSON form, which covers variants and nested arrays alike.
bool sameValue(const TZELVarValue& a, const TZELVarValue& b) { return toJson(a) == toJson(b); }

// An error that says the kernel is out of reach (or not speaking SOAP), rather than that it
// refused this call.
WatchEvent event(WatchEvent::Kind kind, VariableState variable = {}, std::exception_ptr error = {}) {
  WatchEvent e;
  e.kind = kind;
  e.variable = std::move(variable);
  e.error = std::move(error);
  return e;
}

bool isOutage(const std::exception& e) {
  return dynamic_cast<const TransportError*>(&e) != nullptr || dynamic_cast<const ResponseError*>(&e) != nullptr;
}

}  // namespace

NoSuchVariable::NoSuchVariable(std::uint16_t id)
    : std::runtime_error("variable #" + std::to_string(id) + " does not exist"), id_(id) {}

VariableWatch::VariableWatch(IZELKernel& kernel, std::vector<std::uint16_t> ids, WatchSettings settings)
    : kernel_(kernel), requested_(std::move(ids)), settings_(settings) {
  if (requested_.size() > settings_.maxVariables)
    throw UsageError("a watch holds at most " + std::to_string(settings_.maxVariables) + " variables");
  settings_.idsPerRead = std::max<std::size_t>(settings_.idsPerRead, 1);
}

VariableWatch::~VariableWatch() = default;

void VariableWatch::start() {
  std::vector<WatchEvent> ignored;
  resync(ignored, false);
  started_ = true;
}

std::vector<VariableState> VariableWatch::present() const {
  std::vector<VariableState> all;
  all.reserve(known_.size());
  for (const auto& [id, state] : known_) all.push_back(state);
  return all;
}

void VariableWatch::openSession() {
  if (settings_.mode != WatchSettings::Mode::Session) return;
  ++calls_;
  // An exclude filter that names nothing lets every message through, whatever the kernel's
  // message numbers and senders mean.
  session_ = kernel_.GetSOAPServer()->StartSession(ftExcludeFilter);
  lastMessage_ = Clock::now();
}

std::string VariableWatch::nameOf(std::uint16_t id) {
  ++calls_;
  return kernel_.GetObjectManager()->GetName(id);
}

// A new session first, then every variable read: a write after the read leaves a message in
// the new session, and one before it is in the values read.
void VariableWatch::resync(std::vector<WatchEvent>& out, bool tell) {
  openSession();
  std::vector<std::uint16_t> ids = requested_;
  if (ids.empty()) {
    ++calls_;
    ids = kernel_.GetVariableManager()->GetVariableList();
    if (ids.size() > settings_.maxVariables) ids.resize(settings_.maxVariables);
  }
  if (tell) out.push_back(event(WatchEvent::Kind::Resync));
  // Variables that the kernel no longer lists are gone.
  const std::set<std::uint16_t> listed(ids.begin(), ids.end());
  for (auto it = known_.begin(); it != known_.end();) {
    if (listed.contains(it->first)) {
      ++it;
      continue;
    }
    out.push_back(event(WatchEvent::Kind::Removed, it->second));
    it = known_.erase(it);
  }
  readAndCompare(ids, out);
  needResync_ = false;
}

std::vector<std::shared_ptr<const TZELVariable>> VariableWatch::read(const std::vector<std::uint16_t>& ids,
                                                                     std::vector<std::uint16_t>& gone) {
  std::vector<std::shared_ptr<const TZELVariable>> records;
  const auto variables = kernel_.GetVariableManager();
  for (std::size_t at = 0; at < ids.size(); at += settings_.idsPerRead) {
    const TVariableIDs part(ids.begin() + static_cast<std::ptrdiff_t>(at),
                            ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), at + settings_.idsPerRead)));
    TZELVariables got;
    try {
      ++calls_;
      got = variables->GetVariables(part);
    } catch (const FaultError&) {
      // One unknown ID may spoil the whole list: read them one by one to learn which.
      if (part.size() == 1) {
        gone.push_back(part.front());
        continue;
      }
      for (const std::uint16_t id : part) {
        auto one = read({id}, gone);
        records.insert(records.end(), one.begin(), one.end());
      }
      continue;
    }
    for (auto& record : got)
      if (record && record->VariableValue) records.push_back(std::move(record));
  }
  return records;
}

void VariableWatch::readAndCompare(const std::vector<std::uint16_t>& ids, std::vector<WatchEvent>& out) {
  std::vector<std::uint16_t> gone;
  auto records = read(ids, gone);
  for (auto& record : records) compare(std::move(record), out);
  for (const std::uint16_t id : gone) {
    const auto it = known_.find(id);
    if (it == known_.end()) {
      // A variable named at the start that does not exist: the program asked for it.
      if (!started_) throw NoSuchVariable(id);
      continue;
    }
    out.push_back(event(WatchEvent::Kind::Removed, it->second));
    known_.erase(it);
  }
}

void VariableWatch::remember(std::shared_ptr<const TZELVariable> record) {
  const std::uint16_t id = record->VariableID;
  auto it = known_.find(id);
  if (it == known_.end()) {
    known_.emplace(id, VariableState{.id = id, .name = nameOf(id), .record = std::move(record)});
    return;
  }
  it->second.record = std::move(record);
}

// Told when the value or either time moved since it was last told: a new value, or a
// VariableChanged that moved, is a change; an update alone is an update.
void VariableWatch::compare(std::shared_ptr<const TZELVariable> record, std::vector<WatchEvent>& out) {
  const std::uint16_t id = record->VariableID;
  const auto it = known_.find(id);
  if (it == known_.end()) {
    remember(std::move(record));
    // A variable new to a running watch (one made while the kernel was watched) is news.
    if (started_) out.push_back(event(WatchEvent::Kind::Changed, known_.at(id)));
    return;
  }
  const TZELVariable& was = *it->second.record;
  const bool valueMoved = !sameValue(*was.VariableValue, *record->VariableValue);
  const bool changed = valueMoved || was.VariableChanged != record->VariableChanged;
  const bool updated = changed || was.VariableUpdated != record->VariableUpdated;
  if (!updated) return;
  remember(std::move(record));
  out.push_back(event(changed ? WatchEvent::Kind::Changed : WatchEvent::Kind::Updated, it->second));
}

void VariableWatch::fetch(std::vector<WatchEvent>& out) {
  ++calls_;
  TZELMessages messages;
  try {
    messages = kernel_.GetSOAPServer()->GetSessionMessages(session_);
  } catch (const FaultError&) {
    needResync_ = true;  // the session is gone, or the kernel cannot serve it: a new one
    return;
  }
  const auto now = Clock::now();
  if (messages.empty()) {
    if (now - lastMessage_ < settings_.validityCheck) return;
    lastMessage_ = now;
    ++calls_;
    if (!kernel_.GetSOAPServer()->IsSessionValid(session_)) needResync_ = true;
    return;
  }
  lastMessage_ = now;
  if (messages.size() >= settings_.messagesMaybeDropped) {
    std::vector<std::uint16_t> all;
    for (const auto& [id, state] : known_) all.push_back(id);
    readAndCompare(all, out);
    return;
  }
  // Each watched sender once, in the order of its first message.
  std::vector<std::uint16_t> senders;
  std::set<std::uint16_t> seen;
  for (const auto& m : messages)
    if (m && known_.contains(m->SenderID) && seen.insert(m->SenderID).second) senders.push_back(m->SenderID);
  if (!senders.empty()) readAndCompare(senders, out);
}

void VariableWatch::poll(std::vector<WatchEvent>& out) {
  std::vector<std::uint16_t> all;
  all.reserve(known_.size());
  for (const auto& [id, state] : known_) all.push_back(id);
  readAndCompare(all, out);
}

// One contact with the kernel: the start, a re-sync, or a fetch. An outage is told once and
// retried later; any other failure goes to the caller.
void VariableWatch::step(std::vector<WatchEvent>& out) {
  std::vector<WatchEvent> got;
  try {
    if (!started_) {
      resync(got, false);
      started_ = true;
    } else if (needResync_ || unreachable_) {
      resync(got, true);
    } else if (settings_.mode == WatchSettings::Mode::Session) {
      fetch(got);
      if (needResync_) resync(got, true);
    } else {
      poll(got);
    }
  } catch (const std::exception& e) {
    if (!isOutage(e) || !started_) throw;
    // What was read before the outage is told now; the re-sync after it tells the rest.
    out.insert(out.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
    if (!unreachable_) out.push_back(event(WatchEvent::Kind::Unreachable, {}, std::current_exception()));
    unreachable_ = true;
    retryDelay_ = retryDelay_.count() == 0 ? settings_.retryFirst : std::min(retryDelay_ * 2, settings_.retryLimit);
    nextContact_ = Clock::now() + retryDelay_;
    return;
  }
  if (unreachable_) {
    out.push_back(event(WatchEvent::Kind::Reachable));
    unreachable_ = false;
    retryDelay_ = {};
  }
  out.insert(out.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
  nextContact_ = Clock::now() + settings_.interval;
}

std::vector<WatchEvent> VariableWatch::next(Clock::time_point deadline) {
  std::vector<WatchEvent> out;
  if (!started_) step(out);  // the start's failures go to the caller at once
  while (out.empty()) {
    const auto now = Clock::now();
    if (now < nextContact_) {
      if (nextContact_ > deadline) {
        std::this_thread::sleep_until(std::max(now, deadline));
        return out;
      }
      std::this_thread::sleep_until(nextContact_);
    }
    step(out);
    if (Clock::now() >= deadline) break;
  }
  return out;
}

}  // namespace zel::access
