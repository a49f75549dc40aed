/*
 * Tests the dispatcher's call order and counts, and what happens when callbacks subscribe,
 * unsubscribe or dispatch again while a dispatch runs.
 */
#include "core/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::Dispatcher;

TEST(Dispatcher, CallsSubscribersInOrderAndCountsThem) {
  Dispatcher d;
  d.Initialize();
  std::vector<std::string> calls;
  EXPECT_EQ(d.Dispatch("ev", {}), 0);

  auto record = [&calls](const char* who) {
    return [&calls, who](const std::string& name, const std::any& ev) {
      // Records who was called, the name and the int payload, or "-" for an empty value.
      calls.push_back(std::string(who) + ":" + name + ":" + (ev.has_value() ? std::to_string(std::any_cast<int>(ev)) : "-"));
    };
  };
  d.Subscribe("ev", record("a"));
  d.Subscribe("ev", record("b"));
  d.SubscribeID("ev", &calls, record("c"));
  d.Subscribe("other", record("x"));

  // Only the three subscribers of "ev" run; the one on "other" is not called.
  EXPECT_EQ(d.Dispatch("ev", 7), 3);
  EXPECT_EQ(d.Dispatch("ev", {}), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:ev:7", "b:ev:7", "c:ev:7", "a:ev:-", "b:ev:-", "c:ev:-"}));
}

TEST(Dispatcher, SameCallbackTwiceIsCalledTwice) {
  Dispatcher d;
  int n = 0;
  core::Callback cb = [&n](const std::string&, const std::any&) { ++n; };
  d.Subscribe("ev", cb);
  d.Subscribe("ev", cb);
  EXPECT_EQ(d.Dispatch("ev", {}), 2);
  EXPECT_EQ(n, 2);
}

// Enough subscriptions from inside the callback to move the list's storage:
// under ASan this catches a dispatch that keeps iterating the old storage.
TEST(Dispatcher, SubscriptionsMadeDuringDispatchWaitForTheNextOne) {
  Dispatcher d;
  int late = 0;
  int first = 0;
  d.Subscribe("ev", [&](const std::string&, const std::any&) {
    ++first;
    // Only the first call subscribes, so the second dispatch sees this callback plus exactly the
    // 40 it added.
    if (first > 1) return;
    for (int i = 0; i < 40; ++i) d.Subscribe("ev", [&late](const std::string&, const std::any&) { ++late; });
    // Adds a map entry for a new name in the middle of the dispatch.
    d.Subscribe("new name", [](const std::string&, const std::any&) {});
  });
  EXPECT_EQ(d.Dispatch("ev", {}), 1);
  EXPECT_EQ(late, 0);
  // 41 is this callback and the 40 it added during the first dispatch.
  EXPECT_EQ(d.Dispatch("ev", {}), 41);
  EXPECT_EQ(late, 40);
}

TEST(Dispatcher, NestedDispatchCompletesBeforeTheOuterContinues) {
  Dispatcher parent, child;
  std::vector<std::string> calls;
  parent.Subscribe("up", [&](const std::string&, const std::any&) { calls.push_back("parent"); });
  child.Subscribe("up", [&](const std::string& name, const std::any& ev) {
    calls.push_back("child-1");
    // The parent's whole dispatch runs inside child-1, before child-2 is called.
    parent.Dispatch(name, ev);
  });
  child.Subscribe("up", [&](const std::string&, const std::any&) { calls.push_back("child-2"); });
  EXPECT_EQ(child.Dispatch("up", {}), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"child-1", "parent", "child-2"}));
}

TEST(Dispatcher, UnsubscribeByID) {
  Dispatcher d;
  int a = 0, b = 0;
  // Two distinct objects: IDs are compared by address, so equal contents still make different IDs.
  const int idA = 0, idB = 0;
  d.SubscribeID("x", &idA, [&a](const std::string&, const std::any&) { ++a; });
  d.SubscribeID("y", &idA, [&a](const std::string&, const std::any&) { ++a; });
  d.SubscribeID("x", &idB, [&b](const std::string&, const std::any&) { ++b; });
  EXPECT_EQ(d.UnsubscribeID("x", &idA), 1);
  EXPECT_EQ(d.Dispatch("x", {}), 1);
  // Only idA's "y" subscription is left, since "x" lost its one above.
  EXPECT_EQ(d.UnsubscribeAllID(&idA), 1);
  EXPECT_EQ(d.Dispatch("y", {}), 0);
  // The idA callbacks were removed before any dispatch of their names reached them.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST(Dispatcher, CallbackMayUnsubscribeItselfWhileRunning) {
  Dispatcher d;
  int calls = 0;
  const int id = 0;
  d.SubscribeID("ev", &id, [&](const std::string&, const std::any&) {
    ++calls;
    d.UnsubscribeAllID(&id);
  });
  d.Subscribe("ev", [&](const std::string&, const std::any&) { ++calls; });
  // The self-removing subscription still counts, and the second one still runs, because the
  // dispatch iterates its snapshot.
  EXPECT_EQ(d.Dispatch("ev", {}), 2);
  EXPECT_EQ(calls, 2);
  // Now only the anonymous subscription is left.
  EXPECT_EQ(d.Dispatch("ev", {}), 1);
  EXPECT_EQ(calls, 3);
}

}  // namespace
