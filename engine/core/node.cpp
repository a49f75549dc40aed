/*
 * Keeps the scene tree linked both ways: children_ owns each child through a shared pointer, and
 * parent_ points back without owning. Add, Remove and the destructor keep these two links in step.
 * Every tree change dispatches "core.OnDescendant" on the changed node, and each node's forwarder
 * re-dispatches it to the parent, so it climbs to the root. Transforms live as position,
 * quaternion and scale with dirty flags. The local matrix is recomposed lazily, and the world
 * matrix is built top-down from the parent's.
 */
#include "core/node.h"

#include <algorithm>

#include "util/panic.h"

namespace core {

Node::Node() {
  // The tree's changes travel up to the root by nested dispatches.
  Subscribe("core.OnDescendant", [this](const std::string& name, const std::any& ev) {
    // Being subscribed first, the forwarder runs the whole parent chain before this node's later
    // subscribers.
    if (parent_ != nullptr) parent_->Dispatch(name, ev);
  });
}

Node::~Node() {
  // Children may outlive this node through other references; clearing their parent_ keeps them
  // from reading a freed parent.
  for (const auto& child : children_) child->GetNode().parent_ = nullptr;
}

std::shared_ptr<Node> NewNode() { return std::make_shared<Node>(); }

bool Node::IsAncestorOf(const INode* node) const {
  if (node == nullptr) return false;
  if (&node->GetNode() == this) return true;
  return std::any_of(children_.begin(), children_.end(), [node](const auto& c) { return c->IsAncestorOf(node); });
}

INode* Node::LowestCommonAncestor(const INode* other) {
  // For each ancestor of this node, nearest first, scan every ancestor of other; the first match
  // is the lowest. For a and its child grandchild, a matches grandchild's parent at once.
  for (INode* a1 = this; a1 != nullptr; a1 = a1->Parent()) {
    for (const INode* a2 = other; a2 != nullptr; a2 = a2->Parent()) {
      if (a1 == a2) return a1;
    }
  }
  return nullptr;
}

void Node::setParent(Node* parent, const std::shared_ptr<INode>& child) {
  Node& c = child->GetNode();
  if (&c == parent) util::Panic("Node.{Add,AddAt}: object can't be added as a child of itself");
  // A node under its own descendant would leave the tree and make the
  // descendant events circle forever.
  if (c.IsAncestorOf(parent)) util::Panic("Node.{Add,AddAt}: object can't be added as a child of its own descendant");
  // Both checks above run before this unlink, so an aborting add leaves the tree unchanged.
  // Unlinking dispatches on the old parent; when that parent is this node, the child is taken out
  // and appended again at the end.
  if (c.parent_ != nullptr) c.parent_->GetNode().Remove(child.get());
  c.parent_ = parent;
}

Node& Node::Add(std::shared_ptr<INode> child) {
  setParent(this, child);
  children_.push_back(std::move(child));
  // Dispatched once the link is complete, so the event climbs through the forwarders to the root.
  Dispatch("core.OnDescendant", {});
  return *this;
}

bool Node::Remove(const INode* child) {
  const auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return false;
  // Keeps the child alive until it is unlinked, even if the tree held the last reference.
  const std::shared_ptr<INode> removed = *it;
  children_.erase(it);
  removed->GetNode().parent_ = nullptr;
  Dispatch("core.OnDescendant", {});
  return true;
}

void Node::refreshRotation() {
  if (!rotNeedsUpdate_) return;
  rotation_.SetFromQuaternion(quaternion_);
  rotNeedsUpdate_ = false;
}

math32::Vector3 Node::Rotation() {
  refreshRotation();
  return rotation_;
}

void Node::SetPosition(float x, float y, float z) {
  position_.Set(x, y, z);
  matNeedsUpdate_ = true;
}

void Node::SetPositionX(float x) {
  position_.X = x;
  matNeedsUpdate_ = true;
}

void Node::SetPositionY(float y) {
  position_.Y = y;
  matNeedsUpdate_ = true;
}

void Node::SetPositionZ(float z) {
  position_.Z = z;
  matNeedsUpdate_ = true;
}

void Node::SetScale(float x, float y, float z) {
  scale_.Set(x, y, z);
  matNeedsUpdate_ = true;
}

void Node::SetRotation(float x, float y, float z) {
  rotation_.Set(x, y, z);
  quaternion_.SetFromEuler(rotation_);
  matNeedsUpdate_ = true;
}

void Node::SetRotationZ(float z) {
  // Brings the Euler angles up to date first, so X and Y keep their current values.
  refreshRotation();
  rotation_.Z = z;
  quaternion_.SetFromEuler(rotation_);
  matNeedsUpdate_ = true;
}

bool Node::UpdateMatrix() {
  if (!matNeedsUpdate_ && !rotNeedsUpdate_) return false;
  matrix_.Compose(position_, quaternion_, scale_);
  matNeedsUpdate_ = false;
  return true;
}

void Node::UpdateMatrixWorld() {
  UpdateMatrix();
  if (parent_ != nullptr) {
    // Uses the parent's world matrix as last stored, so parents must be updated first; the
    // recursion over children below keeps that order.
    matrixWorld_.MultiplyMatrices(parent_->GetNode().matrixWorld_, matrix_);
  } else {
    matrixWorld_ = matrix_;
  }
  for (const auto& child : children_) child->UpdateMatrixWorld();
}

void Node::WorldPosition(math32::Vector3& result) {
  UpdateMatrixWorld();
  // Elements 12 to 14 hold the world translation.
  result.Set(matrixWorld_[12], matrixWorld_[13], matrixWorld_[14]);
}

void Node::WorldQuaternion(math32::Quaternion& result) {
  UpdateMatrixWorld();
  math32::Vector3 position, scale;
  // Only the rotation is kept; position and scale are discarded.
  matrixWorld_.Decompose(position, result, scale);
}

void Node::WorldDirection(math32::Vector3& result) {
  math32::Quaternion q;
  WorldQuaternion(q);
  result = direction_;
  // The local direction, (0, 0, 1) by default, turned by the world rotation.
  result.ApplyQuaternion(q);
}

}  // namespace core
