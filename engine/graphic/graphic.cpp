/*
 * Implements the drawing side of graphics. AddMaterial checks a unit's range against the geometry
 * before storing it, and CalculateMatrices derives the frame's matrices from the world matrix and
 * the camera. GraphicMaterial::Render sets up the material, the geometry and the owner's uniforms,
 * then makes one draw call. The upload helpers write matrix uniforms through the cached locations
 * of gls::Uniform.
 */
#include "graphic/graphic.h"

#include "math32/matrix3.h"
#include "util/logger/logger.h"
#include "util/panic.h"

namespace graphic {

logger::Logger& Log() {
  // Made once on the first call, as a child of the root logger.
  static logger::Logger* const log = logger::Logger::New("GRAPHIC", &logger::Root());
  return *log;
}

void GraphicMaterial::Render(gls::GLS& gs, const core::RenderInfo& rinfo) const {
  imat_->RenderSetup(gs);
  Graphic& g = igraphic_->GetGraphic();
  g.IGeometry().RenderSetup(gs);
  igraphic_->RenderSetup(gs, rinfo);

  const geometry::Geometry& geom = g.GetGeometry();
  const std::size_t indices = geom.Indices().Len();
  if (indices > 0) {
    // The offset is in bytes and indices are 32-bit, so start 6 begins 24 bytes in; a count of 0
    // means every index, counted from 0 rather than from start.
    const int64_t n = count_ != 0 ? count_ : static_cast<int64_t>(indices);
    gs.DrawElements(g.Mode(), static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                    static_cast<uint32_t>(start_ * static_cast<int64_t>(sizeof(uint32_t))));
    return;
  }
  // Without indices, start is the first vertex and the count is in vertices.
  const int64_t n = count_ != 0 ? count_ : static_cast<int64_t>(geom.Items());
  gs.DrawArrays(g.Mode(), static_cast<GLint>(start_), static_cast<GLsizei>(n));
}

Graphic::Graphic(std::shared_ptr<geometry::IGeometry> igeom, uint32_t mode) : igeom_(std::move(igeom)), mode_(mode) {}

// The draw reads from `start` on `count` indices, or vertices when the
// geometry has no indices; a count of 0 reads all of them from there.
void Graphic::AddMaterial(graphic::IGraphic& owner, std::shared_ptr<material::IMaterial> imat, int64_t start,
                          int64_t count) {
  const geometry::Geometry& geom = GetGeometry();
  const bool indexed = geom.Indices().Len() > 0;
  const auto available = static_cast<int64_t>(indexed ? geom.Indices().Len() : geom.Items());
  const int64_t n = count != 0 ? count : available;
  // The test is written as n > available - start so that start + n cannot overflow. With 36
  // indices, start 30 and count 0 give n = 6, which passes; count 10 aborts.
  if (start < 0 || count < 0 || start > available || n > available - start) {
    util::Panic("Graphic.AddMaterial: start %lld and count %lld are outside the geometry's %lld %s",
                static_cast<long long>(start), static_cast<long long>(count), static_cast<long long>(available),
                indexed ? "indices" : "vertices");
  }
  // The count is stored as given, 0 included, and Render turns 0 into the geometry's size at draw
  // time.
  materials_.emplace_back(std::move(imat), start, count, owner);
}

void Graphic::AddGroupMaterial(graphic::IGraphic& owner, std::shared_ptr<material::IMaterial> imat, int64_t group) {
  geometry::Geometry& geom = GetGeometry();
  if (group < 0 || group >= static_cast<int64_t>(geom.GroupCount())) util::Panic("Invalid group index");
  const geometry::Group& g = geom.GroupAt(group);
  AddMaterial(owner, std::move(imat), g.Start, g.Count);
}

void Graphic::CalculateMatrices(gls::GLS&, const core::RenderInfo& rinfo) {
  mm_ = MatrixWorld();
  // Model-view is view times model, and model-view-projection is projection times that.
  mvm_.MultiplyMatrices(rinfo.ViewMatrix, mm_);
  mvpm_.MultiplyMatrices(rinfo.ProjMatrix, mvm_);
}

void Graphic::UploadMatrix4(gls::GLS& gs, gls::Uniform& uniform, const math32::Matrix4& m) {
  gs.UniformMatrix4fv(uniform.Location(gs), 1, false, m.Elements.data());
}

void Graphic::UploadNormalMatrix(gls::GLS& gs, gls::Uniform& uniform, const math32::Matrix4& mv) {
  math32::Matrix3 nm;
  nm.GetNormalMatrix(mv);
  gs.UniformMatrix3fv(uniform.Location(gs), 1, false, nm.Elements.data());
}

}  // namespace graphic
