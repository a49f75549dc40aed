/*
 * Tests the node tree: default state, moving and removing children, ownership, ancestry queries,
 * aborts on cycles and world transforms. The aborting cases run through testsupport::RunInChild,
 * and a nonzero signal counts as the abort.
 */
#include "core/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "testsupport/child.h"

namespace {

using core::NewNode;
using core::Node;

TEST(Node, StartsVisibleWithIdentityTransform) {
  auto n = NewNode();
  EXPECT_TRUE(n->Visible());
  // No setter has run, so there is nothing to recompose.
  EXPECT_FALSE(n->UpdateMatrix());
  EXPECT_EQ(n->Matrix().Elements, math32::Matrix4{}.Elements);
  EXPECT_EQ(n->MatrixWorld().Elements, math32::Matrix4{}.Elements);
  EXPECT_EQ(n->Scale().X, 1.0f);
  EXPECT_EQ(n->Direction().Z, 1.0f);
  EXPECT_EQ(n->Parent(), nullptr);
}

TEST(Node, AddMovesAChildAndEveryChangeReachesTheRoot) {
  auto root = NewNode(), a = NewNode(), b = NewNode(), child = NewNode();
  root->Add(a).Add(b);
  int rootEvents = 0, aEvents = 0;
  root->Subscribe("core.OnDescendant", [&](const std::string&, const std::any&) { ++rootEvents; });
  a->Subscribe("core.OnDescendant", [&](const std::string&, const std::any&) { ++aEvents; });

  a->Add(child);
  EXPECT_EQ(child->Parent(), a.get());
  // a dispatches on gaining the child, and its forwarder passes the event to root.
  EXPECT_EQ(rootEvents, 1);
  b->Add(child);  // moves: a loses it, b gains it
  EXPECT_EQ(child->Parent(), b.get());
  EXPECT_TRUE(a->Children().empty());
  ASSERT_EQ(b->Children().size(), 1u);
  // Two more reach root: a dispatches on losing the child, b on gaining it. a's own count rises
  // only for the loss.
  EXPECT_EQ(rootEvents, 3);
  EXPECT_EQ(aEvents, 2);

  auto other = NewNode();
  // child is already under b, so setParent removes it and Add appends it after other.
  b->Add(other).Add(child);  // the same child again ends up once, at the end
  ASSERT_EQ(b->Children().size(), 2u);
  EXPECT_EQ(b->Children()[1].get(), child.get());
}

TEST(Node, RemoveUnlinksOnlyChildren) {
  auto parent = NewNode(), child = NewNode(), stranger = NewNode();
  parent->Add(child);
  EXPECT_FALSE(parent->Remove(stranger.get()));
  EXPECT_TRUE(parent->Remove(child.get()));
  EXPECT_EQ(child->Parent(), nullptr);
  EXPECT_FALSE(parent->Remove(child.get()));
}

TEST(Node, TheTreeHoldsWhatIsAddedToIt) {
  auto parent = NewNode();
  std::weak_ptr<Node> weak;
  {
    auto child = NewNode();
    weak = child;
    parent->Add(child);
  }
  // Only the parent holds the child now.
  EXPECT_FALSE(weak.expired());
  parent->Remove(weak.lock().get());
  // Remove dropped the last reference.
  EXPECT_TRUE(weak.expired());
}

TEST(Node, ChildOutlivingItsParentHasNoParent) {
  auto child = NewNode();
  {
    auto parent = NewNode();
    parent->Add(child);
  }
  EXPECT_EQ(child->Parent(), nullptr);
  // Must not touch the destroyed parent; the destructor cleared parent_.
  child->UpdateMatrixWorld();
}

TEST(Node, AncestryQueries) {
  auto root = NewNode(), a = NewNode(), b = NewNode(), grandchild = NewNode(), elsewhere = NewNode();
  root->Add(a).Add(b);
  a->Add(grandchild);
  EXPECT_TRUE(root->IsAncestorOf(root.get()));
  EXPECT_TRUE(root->IsAncestorOf(grandchild.get()));
  EXPECT_FALSE(b->IsAncestorOf(grandchild.get()));
  EXPECT_FALSE(root->IsAncestorOf(nullptr));
  EXPECT_EQ(a->LowestCommonAncestor(b.get()), root.get());
  // A node counts as its own ancestor, so a is the answer for its own descendant.
  EXPECT_EQ(a->LowestCommonAncestor(grandchild.get()), a.get());
  EXPECT_EQ(grandchild->LowestCommonAncestor(b.get()), root.get());
  // Separate trees share no ancestor.
  EXPECT_EQ(a->LowestCommonAncestor(elsewhere.get()), nullptr);
  EXPECT_EQ(a->LowestCommonAncestor(nullptr), nullptr);
}

TEST(Node, AddingANodeUnderItselfOrItsDescendantAborts) {
  const auto self = testsupport::RunInChild([] {
    auto n = NewNode();
    n->Add(n);
  });
  EXPECT_NE(self.signal, 0);
  const auto cycle = testsupport::RunInChild([] {
    auto root = NewNode(), child = NewNode();
    root->Add(child);
    // root is already child's ancestor, so this would make a cycle.
    child->Add(root);
  });
  EXPECT_NE(cycle.signal, 0);
}

TEST(Node, WorldPositionComposesTheParentsTransform) {
  auto parent = NewNode(), child = NewNode();
  parent->Add(child);
  parent->SetPosition(10, 0, 0);
  child->SetPosition(1, 2, 3);
  // child->WorldPosition reads the parent's world matrix as stored, so the parent must be brought
  // up to date first.
  parent->UpdateMatrixWorld();
  math32::Vector3 p;
  child->WorldPosition(p);
  // 10 from the parent plus 1 from the child.
  EXPECT_FLOAT_EQ(p.X, 11);
  EXPECT_FLOAT_EQ(p.Y, 2);
  EXPECT_FLOAT_EQ(p.Z, 3);
}

TEST(Node, WorldDirectionFollowsTheRotation) {
  auto n = NewNode();
  n->SetRotation(0, static_cast<float>(std::numbers::pi / 2), 0);
  math32::Vector3 d;
  n->WorldDirection(d);
  // A quarter turn about Y takes the default direction +Z to +X.
  EXPECT_NEAR(d.X, 1, 1e-6);
  EXPECT_NEAR(d.Y, 0, 1e-6);
  EXPECT_NEAR(d.Z, 0, 1e-6);
}

TEST(Node, SetRotationZBackToZeroGivesTheIdentity) {
  auto n = NewNode();
  n->SetRotation(0, 0, static_cast<float>(std::numbers::pi / 2));
  // A quarter turn about Z has quaternion Z = sin(pi/4) = sqrt(0.5).
  EXPECT_NEAR(n->Quaternion().Z, std::sqrt(0.5), 1e-6);
  n->SetRotationZ(0);
  EXPECT_FLOAT_EQ(n->Quaternion().X, 0);
  EXPECT_FLOAT_EQ(n->Quaternion().Y, 0);
  EXPECT_FLOAT_EQ(n->Quaternion().Z, 0);
  EXPECT_FLOAT_EQ(n->Quaternion().W, 1);
  EXPECT_TRUE(n->UpdateMatrix());
  // The first call recomposed the matrix and cleared the flag.
  EXPECT_FALSE(n->UpdateMatrix());
}

}  // namespace
