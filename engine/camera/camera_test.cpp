/*
 * Tests the camera's projection and view matrices against matrices built separately in double
 * precision. Frustum and Ortho give the expected lens matrices. The view checks cover placed,
 * turned and parented cameras. Rows lays a matrix out row by row, so each expectation reads as
 * written on paper. A death test covers a transform that cannot be inverted.
 */
#include "camera/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "math32/test_support.h"

namespace {

using camera::Camera;
using math32::Matrix4;

// Row by row, as one writes a matrix on paper.
Matrix4 Rows(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24, float a31,
             float a32, float a33, float a34, float a41, float a42, float a43, float a44) {
  Matrix4 m;
  m.Set(a11, a12, a13, a14, a21, a22, a23, a24, a31, a32, a33, a34, a41, a42, a43, a44);
  return m;
}

// OpenGL's frustum for symmetric bounds, worked in double.
Matrix4 Frustum(double halfWidth, double halfHeight, double n, double f) {
  return Rows(float(n / halfWidth), 0, 0, 0,  //
              0, float(n / halfHeight), 0, 0,  //
              0, 0, float(-(f + n) / (f - n)), float(-2 * f * n / (f - n)),  //
              0, 0, -1, 0);
}

Matrix4 Ortho(double halfWidth, double halfHeight, double n, double f) {
  return Rows(float(1 / halfWidth), 0, 0, 0,  //
              0, float(1 / halfHeight), 0, 0,  //
              0, 0, float(-2 / (f - n)), float(-(f + n) / (f - n)),  //
              0, 0, 0, 1);
}

// Half of the 60-degree field of view; 0.3 · kTan30 ≈ 0.173 is the half height at the near plane.
const double kTan30 = std::tan(30 * M_PI / 180);

Matrix4 Proj(Camera& c) {
  Matrix4 m;
  c.ProjMatrix(m);
  return m;
}

Matrix4 View(Camera& c) {
  Matrix4 m;
  c.ViewMatrix(m);
  return m;
}

TEST(Camera, ProjectionFollowsTheLens) {
  const double n = 0.3, f = 1000;
  const struct {
    const char* name;
    std::function<std::shared_ptr<Camera>()> make;
    Matrix4 want;
  } cases[] = {
      {"default 16:9, height spans 60 degrees", [] { return camera::New(16.0f / 9); },
       Frustum(0.3 * kTan30 * 16 / 9, 0.3 * kTan30, n, f)},
      {"width spans the field of view", [] { return camera::NewPerspective(2, 0.3f, 1000, 60, camera::Horizontal); },
       Frustum(0.3 * kTan30, 0.3 * kTan30 / 2, n, f)},
      {"another axis ignores the aspect",
       [] { return camera::NewPerspective(2, 0.3f, 1000, 60, static_cast<camera::Axis>(2)); },
       Frustum(0.3 * kTan30, 0.3 * kTan30, n, f)},
      {"orthographic, size along the height", [] { return camera::NewOrthographic(2, 0, 10, 4, camera::Vertical); },
       Ortho(4, 2, 0, 10)},
      {"orthographic, size along the width", [] { return camera::NewOrthographic(2, 0, 10, 4, camera::Horizontal); },
       Ortho(2, 1, 0, 10)},
      {"orthographic, another axis gives a square view",
       [] { return camera::NewOrthographic(2, 0, 10, 4, static_cast<camera::Axis>(5)); }, Ortho(2, 2, 0, 10)},
  };
  // SCOPED_TRACE names the failing case; the casts to camera::Axis of 2 and 5 above exercise axis
  // values outside the enum.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cam = c.make();
    EXPECT_TRUE(math32::Near(Proj(*cam), c.want, 1e-6f));
  }
}

TEST(Camera, ChangingTheAspectRecomputesTheCachedProjection) {
  auto cam = camera::New(1);
  const Matrix4 square = Proj(*cam);
  // The second call reads the cached matrix; only SetAspect makes the next call rebuild it, here
  // with a half width twice the half height.
  EXPECT_TRUE(math32::Near(Proj(*cam), square));
  cam->SetAspect(2);
  EXPECT_TRUE(math32::Near(Proj(*cam), Frustum(0.3 * kTan30 * 2, 0.3 * kTan30, 0.3, 1000), 1e-6f));
}

TEST(Camera, ViewIsTheInverseOfTheWorldTransform) {
  auto identity = camera::New(16.0f / 9);
  EXPECT_TRUE(math32::Near(View(*identity), Matrix4{}));

  auto placed = camera::New(1);
  placed->SetPosition(0, 0, 3);
  // A camera moved to z = 3 gives a view that shifts the world by -3 on z.
  EXPECT_TRUE(math32::Near(View(*placed), Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -3, 0, 0, 0, 1)));

  // Turned a quarter about Y, the camera's -Z looks along world -X: a point
  // on world -X lies straight ahead.
  auto turned = camera::New(1);
  turned->SetRotation(0, float(M_PI / 2), 0);
  math32::Vector3 ahead{-5, 0, 0};
  ahead.ApplyMatrix4(View(*turned));
  EXPECT_TRUE(math32::Near(ahead, math32::Vector3{0, 0, -5}, 1e-6f));

  // The parent's world matrix is refreshed here and the child's inside ViewMatrix, so the view
  // undoes both translations, -1 on x and -3 on z.
  auto parent = core::NewNode();
  auto child = camera::New(1);
  parent->Add(child);
  parent->SetPosition(1, 0, 0);
  parent->UpdateMatrixWorld();
  child->SetPosition(0, 0, 3);
  EXPECT_TRUE(math32::Near(View(*child), Rows(1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, -3, 0, 0, 0, 1)));
}

TEST(CameraDeathTest, AZeroScaleCannotGiveAView) {
  // A zero X scale leaves the world matrix singular, so ViewMatrix aborts with its message.
  EXPECT_DEATH(
      {
        auto cam = camera::New(1);
        cam->SetScale(0, 1, 1);
        View(*cam);
      },
      "Camera\\.ViewMatrix: Couldn't invert matrix");
}

}  // namespace
