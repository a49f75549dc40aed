// Growable arrays of 32-bit values: vertex data and indices for the GPU.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math32/vector2.h"
#include "math32/vector3.h"

namespace math32 {

template <typename T>
class Array {
 public:
  Array() = default;
  // `size` zeros with room for at least `capacity` values.
  Array(std::size_t size, std::size_t capacity) {
    values_.reserve(capacity > size ? capacity : size);
    values_.resize(size);
  }

  std::size_t Len() const { return values_.size(); }
  std::size_t Size() const { return values_.size(); }
  std::size_t Bytes() const { return values_.size() * sizeof(T); }

  // Start of the data, Bytes() long; for handing to the GPU.
  const T* Data() const { return values_.data(); }

  template <std::convertible_to<T>... Values>
  void Append(Values... values) {
    (values_.push_back(static_cast<T>(values)), ...);
  }

 protected:
  std::vector<T> values_;
};

static_assert(sizeof(float) == 4);

class ArrayF32 : public Array<float> {
 public:
  using Array::Array;

  template <std::same_as<Vector2>... Vectors>
  void AppendVector2(const Vectors&... vs) {
    (Append(vs.X, vs.Y), ...);
  }

  template <std::same_as<Vector3>... Vectors>
  void AppendVector3(const Vectors&... vs) {
    (Append(vs.X, vs.Y, vs.Z), ...);
  }

  // Writes the three values from pos on into v; false, with v unchanged,
  // when they do not all lie inside the array.
  [[nodiscard]] bool GetVector3(std::size_t pos, Vector3& v) const;
};

using ArrayU32 = Array<std::uint32_t>;

inline ArrayF32 NewArrayF32(std::size_t size, std::size_t capacity) { return ArrayF32(size, capacity); }
inline ArrayU32 NewArrayU32(std::size_t size, std::size_t capacity) { return ArrayU32(size, capacity); }

}  // namespace math32
