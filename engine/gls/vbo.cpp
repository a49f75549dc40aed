/*
 * Keeps the interleaved vertex layout and moves the float data to GL. AddAttrib appends each
 * standard attribute at the current end of the stride, so offsets follow the order of the calls.
 * Transfer sets up the buffer and attribute pointers once, then uploads whenever SetBuffer has
 * marked the data as changed. The layout queries walk the attribute list on every call.
 */
#include "gls/vbo.h"

#include "gls/program.h"

namespace gls {
namespace {

struct StandardAttrib {
  AttribType type;
  const char* name;
  int32_t components;
};

// Each name is the shader input that GetAttribLocation looks up, and components is the number of
// floats the attribute takes in each vertex.
constexpr StandardAttrib kStandardAttribs[] = {
    {VertexPosition, "VertexPosition", 3},   {VertexNormal, "VertexNormal", 3},
    {VertexTangent, "VertexTangent", 3},     {VertexColor, "VertexColor", 3},
    {VertexTexcoord, "VertexTexcoord", 2},   {VertexTexcoord2, "VertexTexcoord2", 2},
    {MatricesWeights, "matricesWeights", 4}, {MatricesIndices, "matricesIndices", 4},
};

// An unknown type has the empty name and no components.
StandardAttrib Standard(AttribType type) {
  for (const auto& a : kStandardAttribs) {
    if (a.type == type) return a;
  }
  return {type, "", 0};
}

// An element type not listed counts as 0 bytes, so it adds nothing to the stride.
uint32_t ComponentBytes(GLenum type) {
  switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT: return 4;
    default: return 0;
  }
}

}  // namespace

void VBO::AddAttrib(AttribType type) {
  const StandardAttrib standard = Standard(type);
  // The byte offset is the stride before the append: adding position, then texcoord, gives offsets
  // 0 and 12. A type that is not standard adds 0 components.
  attribs_.push_back({type, standard.name, StrideSize(), standard.components, GL_FLOAT});
}

void VBO::SetBuffer(math32::ArrayF32 buffer) {
  buffer_ = std::move(buffer);
  update_ = true;
}

const VBOattrib* VBO::Attrib(AttribType type) const {
  for (const auto& a : attribs_) {
    if (a.Type == type) return &a;
  }
  return nullptr;
}

const VBOattrib* VBO::AttribName(const std::string& name) const {
  for (const auto& a : attribs_) {
    if (a.Name == name) return &a;
  }
  return nullptr;
}

uint32_t VBO::StrideSize() const {
  uint32_t bytes = 0;
  for (const auto& a : attribs_) bytes += static_cast<uint32_t>(a.NumElements) * ComponentBytes(a.ElementType);
  return bytes;
}

int32_t VBO::Stride() const {
  int32_t floats = 0;
  for (const auto& a : attribs_) floats += a.NumElements;
  return floats;
}

// If no attribute has the type, the loop sums them all and returns the full stride.
int32_t VBO::AttribOffset(AttribType type) const {
  int32_t floats = 0;
  for (const auto& a : attribs_) {
    if (a.Type == type) break;
    floats += a.NumElements;
  }
  return floats;
}

std::size_t VBO::AttribCount() const {
  const uint32_t stride = StrideSize();
  // Integer division drops a partial last vertex: 23 floats are 92 bytes, and 92 / 20 is 4.
  return stride == 0 ? 0 : buffer_.Bytes() / stride;
}

void VBO::Transfer(GLS& gs) {
  // With no data nothing is set up, so setUp waits for the first transfer that has data.
  if (buffer_.Bytes() == 0) return;
  if (gs_ == nullptr) setUp(gs);
  // update_ starts true, so the first transfer after setUp also uploads.
  if (!update_) return;
  gs.BindBuffer(GL_ARRAY_BUFFER, handle_);
  gs.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer_.Bytes()), buffer_, usage_);
  update_ = false;
}

// The locations come from the program current now and are recorded in the
// bound vertex array; an attribute that program lacks stays unbound.
void VBO::setUp(GLS& gs) {
  Program* program = gs.Prog();
  if (program == nullptr) Abort("VBO.Transfer: no program is current");
  handle_ = gs.GenBuffer();
  gs.BindBuffer(GL_ARRAY_BUFFER, handle_);
  const auto stride = static_cast<GLsizei>(StrideSize());
  for (const auto& a : attribs_) {
    const GLint location = program->GetAttribLocation(a.Name);
    if (location < 0) {
      Log().Warn("Attribute not found: %s", a.Name.c_str());
      continue;
    }
    gs.EnableVertexAttribArray(static_cast<GLuint>(location));
    // The offset is a byte offset into the array buffer bound just above.
    gs.VertexAttribPointer(static_cast<GLuint>(location), a.NumElements, a.ElementType, false, stride, a.ByteOffset);
  }
  gs_ = &gs;
}

void VBO::ReadVectors3(AttribType type, const std::function<bool(const math32::Vector3&)>& visit) const {
  const int32_t stride = Stride();
  if (stride == 0 || Attrib(type) == nullptr) return;
  math32::Vector3 v;
  // i moves a whole stride at a time from the attribute's float offset. With stride 5 and 15
  // floats it visits 0, 5 and 10, and it stops when GetVector3 yields no vector at i.
  for (auto i = static_cast<std::size_t>(AttribOffset(type)); buffer_.GetVector3(i, v); i += stride) {
    if (visit(v)) return;
  }
}

}  // namespace gls
