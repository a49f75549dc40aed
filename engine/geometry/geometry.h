// The vertex data of a shape: vertex buffers, triangle indices, material
// groups and cached bounds. The GPU side (one vertex array, one index
// buffer) is made at the first render set-up and kept for the process.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gls/shaderdefines.h"
#include "gls/vbo.h"
#include "math32/array.h"
#include "math32/box3.h"
#include "math32/sphere.h"

namespace logger {
class Logger;
}

namespace geometry {

// The module's logger "BRASK/GEOMETRY".
logger::Logger& Log();

// An index range meant for one material slot.
struct Group {
  int64_t Start = 0;
  int64_t Count = 0;
  int64_t Matindex = 0;
  std::string Matid;
};

class Geometry;

class IGeometry {
 public:
  virtual ~IGeometry() = default;
  virtual void Dispose() = 0;
  virtual Geometry& GetGeometry() = 0;
  virtual void RenderSetup(gls::GLS& gs) = 0;
};

// Shared by the graphics that draw it; not copyable, since the GL names are its own.
class Geometry : public IGeometry {
 public:
  Geometry();
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  // GPU objects live as long as the process, so there is nothing to release.
  void Dispose() override {}
  Geometry& GetGeometry() override { return *this; }
  // Binds the vertex array (made on the first call), transfers every vertex
  // buffer and uploads the indices if they changed. A program must be current.
  void RenderSetup(gls::GLS& gs) override;

  // Attribute names and types are unique across the geometry: a buffer
  // repeating one aborts the program.
  void AddVBO(std::unique_ptr<gls::VBO> vbo);
  // The first buffer with an attribute of that type, or null.
  gls::VBO* VBO(gls::AttribType type) const;
  // Vertices in the first buffer; 0 without one.
  std::size_t Items() const;

  // Takes the list over; the bounds are computed again when next asked for.
  void SetIndices(math32::ArrayU32 indices);
  const math32::ArrayU32& Indices() const { return indices_; }

  // The reference stays valid as more groups are added.
  Group& AddGroup(int64_t start, int64_t count, int64_t matindex);
  std::size_t GroupCount() const { return groups_.size(); }
  // Aborts for an index outside the groups.
  Group& GroupAt(int64_t i);

  // Calls `visit` with each position of the first buffer holding positions
  // until it returns true.
  void ReadVertices(const std::function<bool(const math32::Vector3&)>& visit) const;

  // Computed from the positions when not cached; without positions it is the
  // inverted box of the largest floats. Changing vertex data in place keeps it.
  math32::Box3 BoundingBox();
  // Exact measures a generator knows; empty when nobody set them.
  const std::optional<math32::Sphere>& BoundingSphere() const { return boundingSphere_; }
  const std::optional<float>& Area() const { return area_; }
  const std::optional<float>& Volume() const { return volume_; }
  void SetBoundingBox(const math32::Box3& box) { boundingBox_ = box; }
  void SetBoundingSphere(const math32::Sphere& sphere) { boundingSphere_ = sphere; }
  void SetArea(float area) { area_ = area; }
  void SetVolume(float volume) { volume_ = volume; }

  // Defines the geometry adds to its shader program's.
  gls::ShaderDefines ShaderDefines;

 private:
  gls::GLS* gs_ = nullptr;  // set once the GPU objects exist
  std::deque<Group> groups_;
  std::vector<std::unique_ptr<gls::VBO>> vbos_;
  GLuint handleVAO_ = 0;
  math32::ArrayU32 indices_;
  GLuint handleIndices_ = 0;
  bool updateIndices_ = true;
  std::optional<math32::Box3> boundingBox_;
  std::optional<math32::Sphere> boundingSphere_;
  std::optional<float> area_;
  std::optional<float> volume_;
};

std::shared_ptr<Geometry> NewGeometry();

}  // namespace geometry
