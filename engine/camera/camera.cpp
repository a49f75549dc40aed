/*
 * Builds projection matrices from a camera's lens settings and the view matrix from its node
 * transform. SetAspect only raises projChanged_. ProjMatrix rebuilds projMatrix_ from the
 * perspective or orthographic lens when that flag is set, then clears it, so later calls reuse the
 * cached matrix.
 */
#include "camera/camera.h"

#include "math32/math.h"
#include "util/logger/logger.h"
#include "util/panic.h"

namespace camera {
namespace {

// Every camera stores both a field of view and an orthographic size; the factories fill the one
// their projection ignores with these.
constexpr float kDefaultOrthoSize = 8;
constexpr float kDefaultFov = 60;

}  // namespace

logger::Logger& Log() {
  static logger::Logger* const log = logger::Logger::New("CAMERA", &logger::Root());
  return *log;
}

Camera::Camera(Projection proj, float aspect, float zNear, float zFar, float fov, float size, Axis axis)
    : aspect_(aspect), near_(zNear), far_(zFar), axis_(axis), proj_(proj), fov_(fov), size_(size) {
  SetDirection(0, 0, -1);
}

void Camera::SetAspect(float aspect) {
  aspect_ = aspect;
  projChanged_ = true;
}

void Camera::ViewMatrix(math32::Matrix4& result) {
  UpdateMatrixWorld();
  if (result.GetInverse(MatrixWorld())) util::Panic("Camera.ViewMatrix: Couldn't invert matrix");
}

void Camera::ProjMatrix(math32::Matrix4& result) {
  if (projChanged_) {
    if (proj_ == Perspective) makePerspective();
    if (proj_ == Orthographic) makeOrthographic();
    projChanged_ = false;
  }
  result = projMatrix_;
}

void Camera::makePerspective() {
  // Degrees to radians with the single-precision factor.
  const float t = math32::Tan(fov_ * 0.5f * 0.017453292f) * near_;
  // t is half the extent along `axis` at the near plane: at 60 degrees and near 0.3, t ≈ 0.173,
  // and a vertical axis with aspect 16/9 gives half width ≈ 0.308. Any other axis value leaves
  // both halves at t.
  float halfWidth = t, halfHeight = t;
  if (axis_ == Vertical) halfWidth = t * aspect_;
  if (axis_ == Horizontal) halfHeight = t / aspect_;
  projMatrix_.MakeFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, near_, far_);
}

// An axis other than the two gives a square view of `size`, as the
// perspective case does.
void Camera::makeOrthographic() {
  // Size 4 with aspect 2: vertical gives half extents 4 wide by 2 high, horizontal 2 by 1.
  const float h = size_ * 0.5f;
  float halfWidth = h, halfHeight = h;
  if (axis_ == Vertical) halfWidth = aspect_ * h;
  if (axis_ == Horizontal) halfHeight = h / aspect_;
  projMatrix_.MakeOrthographic(-halfWidth, halfWidth, halfHeight, -halfHeight, near_, far_);
}

std::shared_ptr<Camera> NewPerspective(float aspect, float zNear, float zFar, float fov, Axis axis) {
  return std::make_shared<Camera>(Perspective, aspect, zNear, zFar, fov, kDefaultOrthoSize, axis);
}

std::shared_ptr<Camera> NewOrthographic(float aspect, float zNear, float zFar, float size, Axis axis) {
  return std::make_shared<Camera>(Orthographic, aspect, zNear, zFar, kDefaultFov, size, axis);
}

std::shared_ptr<Camera> New(float aspect) { return NewPerspective(aspect, 0.3f, 1000, kDefaultFov, Vertical); }

}  // namespace camera
