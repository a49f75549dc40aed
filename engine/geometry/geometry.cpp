/*
 * Geometry keeps its vertex buffers with attribute names and types unique across them, and finds
 * them by attribute type in the order they were added. The positions feed a bounding box that
 * stays cached until SetIndices replaces the indices. RenderSetup makes the vertex array and index
 * buffer with the first GLS it gets, and uploads the indices only when a new non-empty list waits.
 */
#include "geometry/geometry.h"

#include <limits>

#include "util/logger/logger.h"
#include "util/panic.h"

namespace geometry {

logger::Logger& Log() {
  static logger::Logger* const log = logger::Logger::New("GEOMETRY", &logger::Root());
  return *log;
}

Geometry::Geometry() = default;

std::shared_ptr<Geometry> NewGeometry() { return std::make_shared<Geometry>(); }

// Every attribute of the new buffer is checked against every buffer already held, name before
// type. Type 0 is exempt from the type check, and attributes within the one new buffer are not
// compared with each other.
void Geometry::AddVBO(std::unique_ptr<gls::VBO> vbo) {
  for (const auto& existing : vbos_) {
    for (const auto& attrib : vbo->Attributes()) {
      if (existing->AttribName(attrib.Name) != nullptr) {
        util::Panic("Geometry.AddVBO: geometry already has a VBO with attribute name:%s", attrib.Name.c_str());
      }
      if (attrib.Type != 0 && existing->Attrib(attrib.Type) != nullptr) {
        util::Panic("Geometry.AddVBO: geometry already has a VBO with attribute type:%lld",
                    static_cast<long long>(attrib.Type));
      }
    }
  }
  vbos_.push_back(std::move(vbo));
}

gls::VBO* Geometry::VBO(gls::AttribType type) const {
  for (const auto& vbo : vbos_) {
    if (vbo->Attrib(type) != nullptr) return vbo.get();
  }
  return nullptr;
}

// Counts the first buffer added, whichever attributes it holds.
std::size_t Geometry::Items() const { return vbos_.empty() ? 0 : vbos_.front()->AttribCount(); }

void Geometry::SetIndices(math32::ArrayU32 indices) {
  indices_ = std::move(indices);
  updateIndices_ = true;
  // A sphere set by a generator is cleared too, and BoundingSphere then stays empty until it is
  // set again.
  boundingBox_.reset();
  boundingSphere_.reset();
}

Group& Geometry::AddGroup(int64_t start, int64_t count, int64_t matindex) {
  return groups_.emplace_back(Group{start, count, matindex, ""});
}

Group& Geometry::GroupAt(int64_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= groups_.size()) util::Panic("Invalid group index");
  return groups_[static_cast<std::size_t>(i)];
}

void Geometry::ReadVertices(const std::function<bool(const math32::Vector3&)>& visit) const {
  const gls::VBO* positions = VBO(gls::VertexPosition);
  if (positions != nullptr) positions->ReadVectors3(gls::VertexPosition, visit);
}

math32::Box3 Geometry::BoundingBox() {
  if (!boundingBox_) {
    constexpr float big = std::numeric_limits<float>::max();
    // Starting inverted lets the first point set both corners. Without positions, this inverted
    // box is what gets cached.
    math32::Box3 box{{big, big, big}, {-big, -big, -big}};
    ReadVertices([&box](const math32::Vector3& p) {
      box.ExpandByPoint(p);
      return false;
    });
    boundingBox_ = box;
  }
  return *boundingBox_;
}

void Geometry::RenderSetup(gls::GLS& gs) {
  if (gs_ == nullptr) {
    handleVAO_ = gs.GenVertexArray();
    handleIndices_ = gs.GenBuffer();
    gs_ = &gs;
  }
  // The vertex array records the index buffer binding, so later draws need only this bind.
  gs.BindVertexArray(handleVAO_);
  for (const auto& vbo : vbos_) vbo->Transfer(gs);
  // An empty list returns here with the flag still set, leaving the previous upload in GL.
  if (indices_.Len() == 0 || !updateIndices_) return;
  gs.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, handleIndices_);
  gs.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.Bytes()), indices_, GL_STATIC_DRAW);
  updateIndices_ = false;
}

}  // namespace geometry
