// Named, synchronous events. A Dispatcher keeps, per event name, the ordered
// list of its subscribers; dispatching calls them in subscription order.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace core {

// Called with the event name and the event value. "w." window events carry
// a pointer to the window's reused record of their kind; "app.OnExit" and
// "core.OnDescendant" carry nothing.
using Callback = std::function<void(const std::string& name, const std::any& ev)>;

// Identifies a subscriber for the ID operations; nullptr for none.
using SubscriberID = const void*;

class IDispatcher {
 public:
  virtual ~IDispatcher() = default;
  // Calls the subscribers of `name`; returns how many it had when the dispatch began.
  virtual int Dispatch(const std::string& name, const std::any& ev) = 0;
  virtual void Subscribe(const std::string& name, Callback cb) = 0;
  virtual void SubscribeID(const std::string& name, SubscriberID id, Callback cb) = 0;
  // Remove the subscriptions with `id` (of every name, or of `name`); return how many went.
  virtual int UnsubscribeAllID(SubscriberID id) = 0;
  virtual int UnsubscribeID(const std::string& name, SubscriberID id) = 0;
};

// IDispatcher is a virtual base: a scene node is a dispatcher and offers the
// same operations through its own interface.
class Dispatcher : public virtual IDispatcher {
 public:
  Dispatcher() = default;
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Empties the event map.
  void Initialize();

  int Dispatch(const std::string& name, const std::any& ev) override;
  void Subscribe(const std::string& name, Callback cb) override;
  void SubscribeID(const std::string& name, SubscriberID id, Callback cb) override;
  int UnsubscribeAllID(SubscriberID id) override;
  int UnsubscribeID(const std::string& name, SubscriberID id) override;

  struct subscription {
    SubscriberID id;
    Callback cb;
  };

 private:
  // Shared so that a dispatch's snapshot of a list is cheap to take.
  using List = std::vector<std::shared_ptr<const subscription>>;
  // Node-based: a list stays put while callbacks subscribe to new names.
  std::unordered_map<std::string, List> evmap_;
};

}  // namespace core
