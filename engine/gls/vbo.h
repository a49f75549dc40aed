// Vertex data of a geometry: one array of floats, vertex after vertex, with
// the layout of its interleaved attributes. The GL buffer is made the first
// time the data is transferred and filled again whenever it changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gls/gls.h"
#include "math32/array.h"
#include "math32/vector3.h"

namespace gls {

// Standard vertex attributes; 0 is an attribute of no standard type.
using AttribType = int64_t;
constexpr AttribType VertexPosition = 1;
constexpr AttribType VertexNormal = 2;
constexpr AttribType VertexTangent = 3;
constexpr AttribType VertexColor = 4;
constexpr AttribType VertexTexcoord = 5;
constexpr AttribType VertexTexcoord2 = 6;
constexpr AttribType MatricesWeights = 7;
constexpr AttribType MatricesIndices = 8;

struct VBOattrib {
  AttribType Type = 0;
  std::string Name;         // the attribute's name in the shaders
  uint32_t ByteOffset = 0;  // within one vertex
  int32_t NumElements = 0;
  GLenum ElementType = 0;
};

class VBO {
 public:
  explicit VBO(math32::ArrayF32 buffer) : buffer_(std::move(buffer)) {}
  VBO(const VBO&) = delete;
  VBO& operator=(const VBO&) = delete;

  // Appends a standard attribute after the ones already there.
  void AddAttrib(AttribType type);
  // Replaces the data; the next transfer uploads it.
  void SetBuffer(math32::ArrayF32 buffer);
  const std::vector<VBOattrib>& Attributes() const { return attribs_; }
  // The first attribute of that type or name, or null.
  const VBOattrib* Attrib(AttribType type) const;
  const VBOattrib* AttribName(const std::string& name) const;
  // Size of one vertex in bytes, and in floats.
  uint32_t StrideSize() const;
  int32_t Stride() const;
  // Floats before the first attribute of that type (the whole stride if there is none).
  int32_t AttribOffset(AttribType type) const;
  // Whole vertices in the data; 0 when the layout has no size.
  std::size_t AttribCount() const;

  // Makes the GL buffer and the attribute bindings on first use, in the bound
  // vertex array and for the current program, and uploads changed data.
  void Transfer(GLS& gs);

  // Calls `visit` with the attribute's first three floats of each whole vertex
  // until it returns true. Offsets count floats, so every attribute must be FLOAT.
  void ReadVectors3(AttribType type, const std::function<bool(const math32::Vector3&)>& visit) const;

 private:
  void setUp(GLS& gs);

  GLS* gs_ = nullptr;  // set once the GL side is set up
  GLuint handle_ = 0;
  GLenum usage_ = GL_STATIC_DRAW;
  bool update_ = true;
  math32::ArrayF32 buffer_;
  std::vector<VBOattrib> attribs_;
};

inline std::unique_ptr<VBO> NewVBO(math32::ArrayF32 buffer) { return std::make_unique<VBO>(std::move(buffer)); }

}  // namespace gls
