// Four-float vectors through the vector extensions of GCC and Clang, the
// only compilers the project builds with; on x86-64, its one target, they
// become SSE2 code. Each lane does exactly what the scalar operation would,
// so results do not change.
#pragma once

#include <cstdint>
#include <cstring>

namespace vorbis::simd {

using floats4 = float __attribute__((vector_size(16)));
using mask4 = int32_t __attribute__((vector_size(16)));

inline floats4 load(const float* p) {
  floats4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store(float* p, floats4 v) { std::memcpy(p, &v, sizeof v); }

inline floats4 splat(float x) { return floats4{x, x, x, x}; }

inline floats4 reversed(floats4 v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }

// Lanes of mask set (all ones) take yes, the others no.
inline floats4 select(mask4 mask, floats4 yes, floats4 no) {
  return reinterpret_cast<floats4>((reinterpret_cast<mask4>(yes) & mask) | (reinterpret_cast<mask4>(no) & ~mask));
}

}  // namespace vorbis::simd
