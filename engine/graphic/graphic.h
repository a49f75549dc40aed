// Drawable scene nodes. A Graphic is a node with a geometry, a primitive
// mode and a list of draw units; each unit pairs one material with an index
// range of the geometry and is drawn by the renderer with one draw call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/node.h"
#include "geometry/geometry.h"
#include "gls/gls.h"
#include "gls/shaderdefines.h"
#include "gls/uniform.h"
#include "material/material.h"
#include "math32/matrix4.h"

namespace logger {
class Logger;
}

namespace graphic {

// The module's logger "BRASK/GRAPHIC".
logger::Logger& Log();

class Graphic;

// What the renderer sees of a drawable node. The node operations are those
// of GetINode(); the renderer finds graphics among the scene's nodes with a
// dynamic_cast from core::INode.
class IGraphic {
 public:
  virtual ~IGraphic() = default;
  virtual bool Cullable() const = 0;
  virtual geometry::Geometry& GetGeometry() = 0;
  virtual Graphic& GetGraphic() = 0;
  virtual core::INode& GetINode() = 0;
  virtual geometry::IGeometry& IGeometry() = 0;
  // Uploads the graphic's matrix uniforms; its program is current and its
  // matrices are those of this frame.
  virtual void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo) = 0;
  virtual bool Renderable() const = 0;
  virtual void SetCullable(bool cullable) = 0;
  virtual void SetRenderable(bool renderable) = 0;
};

// One draw unit: a material, the first index (or vertex, for geometry
// without indices) and how many to draw (0: all), and the graphic it belongs
// to, which outlives it.
class GraphicMaterial {
 public:
  GraphicMaterial(std::shared_ptr<material::IMaterial> imat, int64_t start, int64_t count, graphic::IGraphic& owner)
      : imat_(std::move(imat)), start_(start), count_(count), igraphic_(&owner) {}

  graphic::IGraphic& IGraphic() const { return *igraphic_; }
  material::IMaterial& IMaterial() const { return *imat_; }
  int64_t Start() const { return start_; }
  int64_t Count() const { return count_; }

  // Sets up the material, the geometry and the owner's uniforms, then makes
  // one draw call. The renderer has made the unit's program current.
  void Render(gls::GLS& gs, const core::RenderInfo& rinfo) const;

 private:
  std::shared_ptr<material::IMaterial> imat_;
  int64_t start_;
  int64_t count_;
  graphic::IGraphic* igraphic_;
};

// The base of every drawable node; each kind supplies its own RenderSetup.
class Graphic : public core::Node, public virtual IGraphic {
 public:
  // Renderable and cullable, render order 0, no draw units, no defines.
  Graphic(std::shared_ptr<geometry::IGeometry> igeom, uint32_t mode);

  // IGraphic
  bool Cullable() const override { return cullable_; }
  geometry::Geometry& GetGeometry() override { return igeom_->GetGeometry(); }
  Graphic& GetGraphic() override { return *this; }
  core::INode& GetINode() override { return *this; }
  geometry::IGeometry& IGeometry() override { return *igeom_; }
  bool Renderable() const override { return renderable_; }
  void SetCullable(bool cullable) override { cullable_ = cullable; }
  void SetRenderable(bool renderable) override { renderable_ = renderable; }

  uint32_t Mode() const { return mode_; }
  // Draw units are sorted by it, ascending.
  int64_t RenderOrder() const { return renderOrder_; }
  void SetRenderOrder(int64_t order) { renderOrder_ = order; }

  // The renderer keeps references to the units during a frame, so units are
  // added only while the scene is built.
  const std::vector<GraphicMaterial>& Materials() const { return materials_; }
  // A range that does not lie within the geometry's indices (or its
  // vertices, without indices) aborts the program.
  void AddMaterial(graphic::IGraphic& owner, std::shared_ptr<material::IMaterial> imat, int64_t start, int64_t count);
  // A unit over group `group` of the geometry; an index outside the groups
  // aborts with "Invalid group index".
  void AddGroupMaterial(graphic::IGraphic& owner, std::shared_ptr<material::IMaterial> imat, int64_t group);

  // The model, model-view and model-view-projection matrices of this frame,
  // from the world matrix and the camera's. Once per frame, before drawing.
  void CalculateMatrices(gls::GLS& gs, const core::RenderInfo& rinfo);
  const math32::Matrix4& ModelMatrix() const { return mm_; }
  const math32::Matrix4& ModelViewMatrix() const { return mvm_; }
  const math32::Matrix4& ModelViewProjectionMatrix() const { return mvpm_; }

  // Defines the graphic adds to its shader program's.
  gls::ShaderDefines ShaderDefines;

 protected:
  // One counted upload each.
  static void UploadMatrix4(gls::GLS& gs, gls::Uniform& uniform, const math32::Matrix4& m);
  // The inverse transpose of mv's 3×3 block (the identity when that is singular).
  static void UploadNormalMatrix(gls::GLS& gs, gls::Uniform& uniform, const math32::Matrix4& mv);

 private:
  std::shared_ptr<geometry::IGeometry> igeom_;
  std::vector<GraphicMaterial> materials_;
  uint32_t mode_;
  bool renderable_ = true;
  bool cullable_ = true;
  int64_t renderOrder_ = 0;
  math32::Matrix4 mm_;
  math32::Matrix4 mvm_;
  math32::Matrix4 mvpm_;
};

}  // namespace graphic
