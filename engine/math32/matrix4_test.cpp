/*
 * Tests Matrix4 through Rows, which takes arguments as Set does: storage order, identity, product
 * order and aliasing, determinant and inverse on singular, regular and NaN inputs, random inverse
 * round trips, the rotation, scale, compose and decompose chain, both projections element by
 * element, and a view matrix built as the inverse of a camera's world matrix.
 */
#include "math32/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "math32/math.h"
#include "math32/quaternion.h"
#include "math32/test_support.h"
#include "math32/vector3.h"

namespace math32 {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Matrix4 Rows(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24, float a31,
             float a32, float a33, float a34, float a41, float a42, float a43, float a44) {
  Matrix4 m;
  m.Set(a11, a12, a13, a14, a21, a22, a23, a24, a31, a32, a33, a34, a41, a42, a43, a44);
  return m;
}

Matrix4 Translation(float x, float y, float z) { return Rows(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1); }

// Rank 2, since each row is the previous one plus (4, 4, 4, 4), so it cannot be inverted; tests
// also start from it to show a call replaces earlier contents.
Matrix4 Sequence() { return Rows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16); }

TEST(Matrix4, SetTakesRowsAndStoresColumns) {
  // Row 1 2 3 4 ends up at indices 0, 4, 8 and 12.
  const std::array<float, 16> stored = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
  EXPECT_EQ(Sequence().Elements, stored);
}

TEST(Matrix4, NewAndIdentityGiveTheIdentity) {
  const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(NewMatrix4().Elements, identity);
  Matrix4 m = Sequence();
  m.Identity();
  EXPECT_EQ(m.Elements, identity);
}

TEST(Matrix4, MultiplyMatricesIsAByB) {
  const Matrix4 shear = Rows(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  const Matrix4 move = Translation(1, 2, 3);
  Matrix4 m;
  // shear × move applies the shear to the translation, so (1, 2, 3) becomes (1 + 2·2, 2, 3) = (5,
  // 2, 3); move × shear leaves it at (1, 2, 3).
  m.MultiplyMatrices(shear, move);
  EXPECT_TRUE(Near(m, Rows(1, 2, 0, 5, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1)));
  m.MultiplyMatrices(move, shear);
  EXPECT_TRUE(Near(m, Rows(1, 2, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1)));
}

TEST(Matrix4, MultiplyMatricesIntoAnOperand) {
  const Matrix4 a = Sequence();
  const Matrix4 b = Rows(2, 0, 1, 0, 0, -1, 0, 3, 1, 1, 1, 1, 0, 0, 0, 1);
  Matrix4 separate;
  separate.MultiplyMatrices(a, b);
  // Each aliased product must equal the product into a separate matrix, including a × a with both
  // operands being the receiver.
  Matrix4 intoA = a, intoB = b, intoBoth = a;
  intoA.MultiplyMatrices(intoA, b);
  intoB.MultiplyMatrices(a, intoB);
  EXPECT_EQ(intoA.Elements, separate.Elements);
  EXPECT_EQ(intoB.Elements, separate.Elements);
  separate.MultiplyMatrices(a, a);
  intoBoth.MultiplyMatrices(intoBoth, intoBoth);
  EXPECT_EQ(intoBoth.Elements, separate.Elements);
}

TEST(Matrix4, Determinant) {
  struct Case {
    const char* what;
    Matrix4 m;
    float want;
  };
  // The projective row case is lower triangular, so its determinant is 2·1·1·4 = 8, yet its bottom
  // row is fully populated and uses every term of the bottom-row expansion.
  const Case cases[] = {
      {"identity", Matrix4{}, 1},
      {"rank 2", Sequence(), 0},
      {"diagonal", Rows(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5), 120},
      {"row swap", Rows(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), -1},
      {"projective row", Rows(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 4), 8},
      {"general", Rows(3, 2, 0, 1, 4, 0, 1, 2, 3, 0, 2, 1, 9, 2, 3, 1), 24},
  };
  for (const auto& c : cases) EXPECT_EQ(c.m.Determinant(), c.want) << c.what;
}

TEST(Matrix4, GetInverse) {
  struct Case {
    const char* what;
    Matrix4 src, want;
    bool fails;
  };
  // This expected value passes only if Near counts NaN as matching NaN.
  const Matrix4 allNaN = Rows(kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN,
                              kNaN, kNaN);
  // Inverse of scale (2, 4, 8) then translation (1, 2, 3): scales 1/2, 1/4, 1/8 and translation
  // -(1/2, 2/4, 3/8) = (-0.5, -0.5, -0.375).
  const Case cases[] = {
      {"zero", Rows(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), Matrix4{}, true},
      {"rank 2", Sequence(), Matrix4{}, true},
      {"translation", Translation(1, 2, 3), Translation(-1, -2, -3), false},
      {"scale and translation", Rows(2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3, 0, 0, 0, 1),
       Rows(0.5f, 0, 0, -0.5f, 0, 0.25f, 0, -0.5f, 0, 0, 0.125f, -0.375f, 0, 0, 0, 1), false},
      {"not symmetric", Rows(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
       Rows(1, -2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), false},
      // A NaN determinant is not zero: no error, NaN everywhere.
      {"NaN", allNaN, allNaN, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // m starts as Sequence so the failing cases show the identity replacing it.
    Matrix4 m = Sequence();
    const Error err = m.GetInverse(c.src);
    if (c.fails) {
      ASSERT_TRUE(err.has_value());
      EXPECT_EQ(*err, "cannot invert matrix");
    } else {
      EXPECT_FALSE(err.has_value());
    }
    EXPECT_TRUE(Near(m, c.want));
  }
}

TEST(Matrix4, GetInverseOfItself) {
  Matrix4 m = Translation(1, 2, 3);
  ASSERT_FALSE(m.GetInverse(m));
  EXPECT_TRUE(Near(m, Translation(-1, -2, -3)));
}

TEST(Matrix4, TimesItsInverseIsTheIdentity) {
  std::mt19937 rng(1109);
  std::uniform_real_distribution<float> element(-2, 2);
  int tested = 0;
  while (tested < 200) {
    Matrix4 m;
    for (float& e : m.Elements) e = element(rng);
    // Keep to well-conditioned matrices, where float rounding stays small.
    if (std::fabs(m.Determinant()) < 0.5f) continue;
    Matrix4 inverse, product;
    ASSERT_FALSE(inverse.GetInverse(m));
    product.MultiplyMatrices(m, inverse);
    ASSERT_TRUE(Near(product, Matrix4{}, 2e-4f)) << "case " << tested;
    product.MultiplyMatrices(inverse, m);
    ASSERT_TRUE(Near(product, Matrix4{}, 2e-4f)) << "case " << tested;
    ++tested;
  }
}

TEST(Matrix4, MakeRotationFromQuaternion) {
  Matrix4 m = Sequence();
  // (0, 0, sin 45°, cos 45°) is a quarter turn about Z, sending X to Y and Y to -X.
  m.MakeRotationFromQuaternion(Quaternion{0, 0, 0.70710677f, 0.70710677f});
  EXPECT_TRUE(Near(m, Rows(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 1e-7f));
}

TEST(Matrix4, ScaleMultipliesTheFirstThreeColumns) {
  Matrix4 m = Sequence();
  m.Scale(Vector3{2, 3, -1});
  // Row 1 2 3 4 becomes 2 6 -3 4, and the bottom row is scaled as well: 13·2, 14·3, 15·-1.
  EXPECT_TRUE(Near(m, Rows(2, 6, -3, 4, 10, 18, -7, 8, 18, 30, -11, 12, 26, 42, -15, 16)));
}

TEST(Matrix4, ComposeRotatesThenScalesThenMoves) {
  Matrix4 m = Sequence();
  m.Compose(Vector3{1, 2, 3}, Quaternion{0, 0, 0.70710677f, 0.70710677f}, Vector3{2, 3, 4});
  // The rotation sends X to Y; scaling columns by (2, 3, 4) gives column 0 = (0, 2, 0) and column
  // 1 = (-3, 0, 0), and the translation column is (1, 2, 3).
  EXPECT_TRUE(Near(m, Rows(0, -3, 0, 1, 2, 0, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1), 1e-6f));
}

TEST(Matrix4, DecomposeSplitsTranslationRotationAndScale) {
  struct Case {
    const char* what;
    Vector3 position, scale;
    Quaternion rotation;
    Vector3 wantScale;
    Quaternion wantRotation;
  };
  const Quaternion quarterAboutY{0, 0.70710677f, 0, 0.70710677f};
  // diag(2, -3, 4) equals a half turn about Z, diag(-1, -1, 1), times diag(-2, 3, 4), which is the
  // split Decompose reports.
  const Case cases[] = {
      {"negative X scale", {1, 2, 3}, {-2, 3, 4}, {}, {-2, 3, 4}, {}},
      // The reflection always lands on X, with a half turn about Z to match.
      {"negative Y scale", {1, 2, 3}, {2, -3, 4}, {}, {-2, 3, 4}, {0, 0, 1, 0}},
      {"rotated", {-4, 0.5f, 9}, {1, 2, 3}, quarterAboutY, {1, 2, 3}, quarterAboutY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix4 m;
    m.Compose(c.position, c.rotation, c.scale);
    const Matrix4 before = m;
    Vector3 position, scale;
    Quaternion rotation;
    // Decompose returns the matrix itself and must leave it unchanged.
    EXPECT_EQ(&m.Decompose(position, rotation, scale), &m);
    EXPECT_EQ(m.Elements, before.Elements);
    EXPECT_TRUE(Near(position, c.position));
    EXPECT_TRUE(Near(scale, c.wantScale, 1e-6f));
    EXPECT_TRUE(Near(rotation, c.wantRotation, 1e-6f));
  }
}

struct ElementCase {
  int index;
  float value;
};

void ExpectElements(const Matrix4& m, std::initializer_list<ElementCase> nonZero) {
  std::array<float, 16> want{};
  for (const auto& e : nonZero) want[e.index] = e.value;
  EXPECT_TRUE(Near(m, Matrix4{want}, 1e-7f));
}

TEST(Matrix4, MakeFrustum) {
  Matrix4 m;
  m.MakeFrustum(-1, 1, -1, 1, 1, 3);
  ExpectElements(m, {{0, 1}, {5, 1}, {10, -2}, {11, -1}, {14, -3}});
  m.MakeFrustum(0, 2, -1, 3, 1, 3);
  // Off-centre bounds: element 8 is (2 + 0)/2 = 1 and element 9 is (3 - 1)/4 = 0.5.
  ExpectElements(m, {{0, 1}, {5, 0.5f}, {8, 1}, {9, 0.5f}, {10, -2}, {11, -1}, {14, -3}});
}

TEST(Matrix4, MakeOrthographicTakesTopBeforeBottom) {
  Matrix4 m;
  m.MakeOrthographic(-2, 2, 1, -1, 0, 10);
  ExpectElements(m, {{0, 0.5f}, {5, 1}, {10, -0.2f}, {14, -1}, {15, 1}});
  m.MakeOrthographic(0, 4, 3, 1, 0, 10);
  // With left 0, right 4, top 3 and bottom 1: element 12 is -(4/4) = -1 and element 13 is -(4/2) =
  // -2.
  ExpectElements(m, {{0, 0.5f}, {5, 1}, {10, -0.2f}, {12, -1}, {13, -2}, {14, -1}, {15, 1}});
}

TEST(Matrix4, ViewMatrixLooksDownMinusZ) {
  // A camera at (5, 0, 0) turned 90° about Y looks at the origin; its view
  // matrix, the inverse of its world matrix, puts the origin 5 units ahead.
  Quaternion facing;
  facing.SetFromEuler(Vector3{0, Pi / 2, 0});
  Matrix4 world, view;
  world.Compose(Vector3{5, 0, 0}, facing, Vector3{1, 1, 1});
  ASSERT_FALSE(view.GetInverse(world));
  // up is one unit above the camera and right is one unit toward -z from it; after the view
  // transform they lie along +Y and +X.
  Vector3 target{0, 0, 0}, up{5, 1, 0}, right{5, 0, -1};
  target.ApplyMatrix4(view);
  up.ApplyMatrix4(view);
  right.ApplyMatrix4(view);
  EXPECT_TRUE(Near(target, Vector3{0, 0, -5}, 1e-6f));
  EXPECT_TRUE(Near(up, Vector3{0, 1, 0}, 1e-6f));
  EXPECT_TRUE(Near(right, Vector3{1, 0, 0}, 1e-6f));
}

}  // namespace
}  // namespace math32
