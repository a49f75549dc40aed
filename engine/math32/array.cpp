/*
 * Reads three floats, testing size minus pos, which cannot wrap, instead of pos plus three.
 */
#include "math32/array.h"

namespace math32 {

bool ArrayF32::GetVector3(std::size_t pos, Vector3& v) const {
  if (pos >= values_.size() || values_.size() - pos < 3) return false;
  v.Set(values_[pos], values_[pos + 1], values_[pos + 2]);
  return true;
}

}  // namespace math32
