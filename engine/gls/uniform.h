// A named shader uniform that remembers its location in the program that
// was current when it asked, and asks again only when another one is.
#pragma once

#include <string>

#include "gls/gls.h"

namespace gls {

class Uniform {
 public:
  void Init(const std::string& name);
  const std::string& Name() const { return name_; }
  // The location of the name in the current program; -1 when it lacks it.
  GLint Location(GLS& gs);
  // The location of the element "name[index]" in the current program.
  GLint LocationIdx(GLS& gs, int32_t index);

 private:
  // A location and the GL program it was found in; handle 0 asks again.
  struct Cached {
    GLuint handle = 0;
    GLint location = -1;
  };

  // The plain and the indexed name are cached apart: "MatTexture" and
  // "MatTexture[1]" are different uniforms of the same program.
  static GLint locate(GLS& gs, const std::string& name, Cached& cached);

  std::string name_;
  std::string nameIdx_;
  Cached plain_;
  Cached indexed_;
  int32_t lastIndex_ = -1;
};

}  // namespace gls
