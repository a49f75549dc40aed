// The scene graph: a tree of nodes, each with a local transform, local and
// world matrices, visibility, a name and ordered children. Everything that
// lives in a scene derives from Node; the engine sees it as an INode.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "math32/matrix4.h"
#include "math32/quaternion.h"
#include "math32/vector3.h"

namespace gls {
class GLS;
}

namespace core {

class Node;

// The frame's camera matrices, handed to every render set-up.
struct RenderInfo {
  math32::Matrix4 ViewMatrix;
  math32::Matrix4 ProjMatrix;
};

class INode : public virtual IDispatcher {
 public:
  using ChildList = std::vector<std::shared_ptr<INode>>;

  virtual const ChildList& Children() const = 0;
  virtual Node& GetNode() = 0;
  virtual const Node& GetNode() const = 0;
  virtual bool IsAncestorOf(const INode* node) const = 0;
  virtual INode* LowestCommonAncestor(const INode* other) = 0;
  virtual const std::string& Name() const = 0;
  virtual INode* Parent() const = 0;
  virtual math32::Vector3 Position() const = 0;
  virtual void Render(gls::GLS& gs) = 0;
  virtual math32::Vector3 Rotation() = 0;
  virtual math32::Vector3 Scale() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void UpdateMatrixWorld() = 0;
  virtual bool Visible() const = 0;
};

// A node holds its children alive (the tree owns what is added to it); the
// parent is a plain reference, cleared when the parent goes.
class Node : public INode, public Dispatcher {
 public:
  // Visible, scale (1, 1, 1), direction (0, 0, 1), identity rotation and
  // matrices; forwards "core.OnDescendant" to its parent.
  Node();
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // INode
  const ChildList& Children() const override { return children_; }
  Node& GetNode() override { return *this; }
  const Node& GetNode() const override { return *this; }
  bool IsAncestorOf(const INode* node) const override;
  INode* LowestCommonAncestor(const INode* other) override;
  const std::string& Name() const override { return name_; }
  INode* Parent() const override { return parent_; }
  math32::Vector3 Position() const override { return position_; }
  void Render(gls::GLS&) override {}
  math32::Vector3 Rotation() override;
  math32::Vector3 Scale() const override { return scale_; }
  void SetName(const std::string& name) override { name_ = name; }
  void SetVisible(bool visible) override { visible_ = visible; }
  void UpdateMatrixWorld() override;
  bool Visible() const override { return visible_; }

  // Adds `child` at the end of the children, first taking it from its old
  // parent; dispatches "core.OnDescendant". Adding a node to itself or to
  // one of its descendants aborts the program.
  Node& Add(std::shared_ptr<INode> child);
  // Removes `child` if it is a child; dispatches "core.OnDescendant".
  bool Remove(const INode* child);

  void SetPosition(float x, float y, float z);
  void SetPositionX(float x);
  void SetPositionY(float y);
  void SetPositionZ(float z);
  void SetScale(float x, float y, float z);
  void SetDirection(float x, float y, float z) { direction_.Set(x, y, z); }
  void SetRotation(float x, float y, float z);
  void SetRotationZ(float z);

  math32::Vector3 Direction() const { return direction_; }
  const math32::Quaternion& Quaternion() const { return quaternion_; }
  const math32::Matrix4& Matrix() const { return matrix_; }
  const math32::Matrix4& MatrixWorld() const { return matrixWorld_; }
  std::any& UserData() { return userData_; }

  // Recomposes the local matrix if a setter changed the transform.
  bool UpdateMatrix();
  // These refresh this node's world matrix (from the parent's as last stored) first.
  void WorldPosition(math32::Vector3& result);
  void WorldQuaternion(math32::Quaternion& result);
  void WorldDirection(math32::Vector3& result);

 private:
  void setParent(Node* parent, const std::shared_ptr<INode>& child);
  void refreshRotation();

  INode* parent_ = nullptr;
  ChildList children_;
  std::string name_;
  bool visible_ = true;
  bool matNeedsUpdate_ = false;
  bool rotNeedsUpdate_ = false;
  std::any userData_;
  math32::Vector3 position_{0, 0, 0};
  math32::Vector3 scale_{1, 1, 1};
  math32::Vector3 direction_{0, 0, 1};
  math32::Vector3 rotation_{0, 0, 0};
  math32::Quaternion quaternion_;
  math32::Matrix4 matrix_;
  math32::Matrix4 matrixWorld_;
};

std::shared_ptr<Node> NewNode();

}  // namespace core
