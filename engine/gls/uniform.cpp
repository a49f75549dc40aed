/*
 * Finds uniform locations through the current program and caches each one with that program's
 * handle, so GL is asked again only when a different program is current.
 */
#include "gls/uniform.h"

#include "gls/program.h"

namespace gls {

void Uniform::Init(const std::string& name) {
  name_ = name;
  plain_ = {};
  indexed_ = {};
  lastIndex_ = -1;
}

GLint Uniform::Location(GLS& gs) { return locate(gs, name_, plain_); }

GLint Uniform::LocationIdx(GLS& gs, int32_t index) {
  if (index != lastIndex_) {
    nameIdx_ = util::Sprintf("%s[%d]", name_.c_str(), index);
    lastIndex_ = index;
    // A new index changes the element name, so a handle of 0 forces a new lookup even in the same
    // program.
    indexed_.handle = 0;
  }
  return locate(gs, nameIdx_, indexed_);
}

GLint Uniform::locate(GLS& gs, const std::string& name, Cached& cached) {
  Program* program = gs.Prog();
  if (program == nullptr) Abort("Uniform: no program is current");
  if (program->Handle() != cached.handle) {
    cached.location = program->GetUniformLocation(name);
    cached.handle = program->Handle();
  }
  return cached.location;
}

}  // namespace gls
