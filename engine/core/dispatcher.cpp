/*
 * Keeps, per event name, a vector of shared subscriptions. Subscribing appends to it and removal
 * filters it by ID. Dispatch calls the subscriptions in order from a copy of the vector, so
 * callbacks may change subscriptions while a dispatch runs.
 */
#include "core/dispatcher.h"

#include <algorithm>

namespace core {

void Dispatcher::Initialize() { evmap_.clear(); }

int Dispatcher::Dispatch(const std::string& name, const std::any& ev) {
  const auto it = evmap_.find(name);
  if (it == evmap_.end()) return 0;
  // A snapshot: callbacks may subscribe or unsubscribe while it runs; what
  // they add waits for the next dispatch.
  const List subscribers = it->second;
  for (const auto& sub : subscribers) sub->cb(name, ev);
  // The count is of the snapshot, so it includes subscriptions removed during this dispatch, which
  // are still called.
  return static_cast<int>(subscribers.size());
}

// Anonymous subscriptions get the ID nullptr, so removing by nullptr takes them too.
void Dispatcher::Subscribe(const std::string& name, Callback cb) { SubscribeID(name, nullptr, std::move(cb)); }

void Dispatcher::SubscribeID(const std::string& name, SubscriberID id, Callback cb) {
  evmap_[name].push_back(std::make_shared<const subscription>(subscription{id, std::move(cb)}));
}

namespace {

int RemoveID(std::vector<std::shared_ptr<const Dispatcher::subscription>>& list, SubscriberID id) {
  // Counts every match, so an ID subscribed twice to a name loses both entries.
  return static_cast<int>(std::erase_if(list, [id](const auto& sub) { return sub->id == id; }));
}

}  // namespace

int Dispatcher::UnsubscribeID(const std::string& name, SubscriberID id) {
  const auto it = evmap_.find(name);
  return it == evmap_.end() ? 0 : RemoveID(it->second, id);
}

int Dispatcher::UnsubscribeAllID(SubscriberID id) {
  int removed = 0;
  for (auto& entry : evmap_) removed += RemoveID(entry.second, id);
  return removed;
}

}  // namespace core
