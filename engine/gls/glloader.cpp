// The part of the loader that is the same on every system, so that every
// system's tests check it.
#include <cstdint>

#include "gls/glloader.h"

namespace gls::glloader {

void* ContextAnswer(void* answer) {
  switch (reinterpret_cast<intptr_t>(answer)) {
    case 1:
    case 2:
    case 3:
    case -1: return nullptr;
    default: return answer;
  }
}

}  // namespace gls::glloader
