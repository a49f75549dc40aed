/*
 * Tests Matrix3: row-wise Set against column-major storage, Transpose and Identity, taking the
 * block of a Matrix4, GetInverse on singular and regular inputs both into a separate matrix and in
 * place, and the normal matrix on random transforms and on a flattening one.
 */
#include "math32/matrix3.h"

#include <gtest/gtest.h>

#include <random>

#include "math32/matrix4.h"
#include "math32/quaternion.h"
#include "math32/test_support.h"
#include "math32/vector3.h"

namespace math32 {
namespace {

Matrix3 Rows(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32, float a33) {
  Matrix3 m;
  m.Set(a11, a12, a13, a21, a22, a23, a31, a32, a33);
  return m;
}

TEST(Matrix3, SetTakesRowsAndStoresColumns) {
  // Rows 1 2 3 / 4 5 6 / 7 8 9 stored column by column.
  const std::array<float, 9> stored = {1, 4, 7, 2, 5, 8, 3, 6, 9};
  EXPECT_EQ(Rows(1, 2, 3, 4, 5, 6, 7, 8, 9).Elements, stored);
}

TEST(Matrix3, TransposeAndIdentity) {
  Matrix3 m = Rows(1, 2, 3, 4, 5, 6, 7, 8, 9);
  m.Transpose();
  EXPECT_EQ(m.Elements, Rows(1, 4, 7, 2, 5, 8, 3, 6, 9).Elements);
  m.Identity();
  EXPECT_EQ(m.Elements, Matrix3{}.Elements);
}

TEST(Matrix3, SetFromMatrix4TakesTheUpperLeftBlock) {
  Matrix4 m;
  m.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  Matrix3 block;
  block.SetFromMatrix4(m);
  EXPECT_EQ(block.Elements, Rows(1, 2, 3, 5, 6, 7, 9, 10, 11).Elements);
}

TEST(Matrix3, GetInverse) {
  struct Case {
    const char* what;
    Matrix3 src, want;
    bool fails;
  };
  // In the rank 2 case the third row is twice the second minus the first, so the determinant is
  // exactly 0 and the call fails just as for the zero matrix.
  const Case cases[] = {
      {"zero", Rows(0, 0, 0, 0, 0, 0, 0, 0, 0), Matrix3{}, true},
      {"rank 2", Rows(1, 2, 3, 4, 5, 6, 7, 8, 9), Matrix3{}, true},
      {"diagonal", Rows(2, 0, 0, 0, 4, 0, 0, 0, -8), Rows(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, -0.125f), false},
      {"not symmetric", Rows(1, 2, 0, 0, 1, 3, 0, 0, 1), Rows(1, -2, 6, 0, 1, -3, 0, 0, 1), false},
      {"general", Rows(2, 0, 1, 1, 1, 0, 0, 1, 1), Rows(1 / 3.0f, 1 / 3.0f, -1 / 3.0f, -1 / 3.0f, 2 / 3.0f,
                                                          1 / 3.0f, 1 / 3.0f, -2 / 3.0f, 2 / 3.0f),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // separate starts as all nines so a failing call is seen to overwrite it with the identity;
    // itself checks that inverting in place gives the same error and elements.
    Matrix3 separate = Rows(9, 9, 9, 9, 9, 9, 9, 9, 9), itself = c.src;
    const Error err = separate.GetInverse(c.src);
    const Error errItself = itself.GetInverse(itself);
    if (c.fails) {
      ASSERT_TRUE(err.has_value());
      EXPECT_EQ(*err, "cannot invert matrix");
    } else {
      EXPECT_FALSE(err.has_value());
    }
    EXPECT_EQ(err, errItself);
    EXPECT_TRUE(Near(separate, c.want, 1e-7f));
    EXPECT_EQ(itself.Elements, separate.Elements);
  }
}

TEST(Matrix3, NormalMatrixKeepsNormalsPerpendicular) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> scale(0.2f, 5), coordinate(-1, 1);
  for (int i = 0; i < 50; ++i) {
    Matrix4 model;
    model.Compose(Vector3{coordinate(rng), 7, -3}, RandomUnitQuaternion(rng),
                  Vector3{scale(rng), scale(rng), scale(rng)});
    Matrix3 normalMatrix;
    normalMatrix.GetNormalMatrix(model);
    Matrix4 normal4;
    // Set takes rows, and row r of the 3×3 sits at indices r, r + 3 and r + 6; the zero
    // translation column keeps the normal from being moved.
    normal4.Set(normalMatrix[0], normalMatrix[3], normalMatrix[6], 0, normalMatrix[1], normalMatrix[4],
                normalMatrix[7], 0, normalMatrix[2], normalMatrix[5], normalMatrix[8], 0, 0, 0, 0, 1);
    // A tangent plane's normal n and a tangent t in it: n·t = 0 before and after.
    Vector3 normal{1, 1, 0}, tangent{1, -1, 0.5f}, origin{0, 0, 0};
    normal.ApplyMatrix4(normal4);
    tangent.ApplyMatrix4(model);
    origin.ApplyMatrix4(model);
    // Subtracting the moved origin removes the translation, leaving only the model's linear part
    // applied to the tangent.
    const Vector3 movedTangent{tangent.X - origin.X, tangent.Y - origin.Y, tangent.Z - origin.Z};
    ASSERT_NEAR(normal.Dot(movedTangent), 0, 1e-3f) << "case " << i;
  }
}

TEST(Matrix3, NormalMatrixOfASingularBlockIsTheIdentity) {
  Matrix4 flat;
  // The third diagonal entry 0 makes the upper-left block singular; the translation column lies
  // outside the block and does not matter.
  flat.Set(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 0, 7, 0, 0, 0, 1);
  Matrix3 normalMatrix = Rows(9, 9, 9, 9, 9, 9, 9, 9, 9);
  normalMatrix.GetNormalMatrix(flat);
  EXPECT_EQ(normalMatrix.Elements, Matrix3{}.Elements);
}

}  // namespace
}  // namespace math32
