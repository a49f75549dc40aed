// The camera: a scene node whose world transform gives the view matrix and
// whose lens gives a projection, computed on the first request and cached.
#pragma once

#include <cstdint>
#include <memory>

#include "core/node.h"
#include "math32/matrix4.h"

namespace logger {
class Logger;
}

namespace camera {

// The module's logger "BRASK/CAMERA".
logger::Logger& Log();

// Which extent the field of view or the orthographic size measures; the
// other one follows from the aspect ratio.
enum Axis : int32_t { Vertical = 0, Horizontal = 1 };

enum Projection : int32_t { Perspective = 0, Orthographic = 1 };

class ICamera {
 public:
  virtual ~ICamera() = default;
  virtual void ProjMatrix(math32::Matrix4& result) = 0;
  virtual void ViewMatrix(math32::Matrix4& result) = 0;
};

// Looks down its negative Z axis. Its Render does nothing.
class Camera : public core::Node, public ICamera {
 public:
  // `fov` in degrees (perspective); `size` is the full extent along `axis`
  // (orthographic).
  Camera(Projection proj, float aspect, float zNear, float zFar, float fov, float size, Axis axis);

  // The next ProjMatrix recomputes the projection.
  void SetAspect(float aspect);

  void ProjMatrix(math32::Matrix4& result) override;
  // The inverse of the world matrix, refreshed first; aborts when the world
  // matrix cannot be inverted (a zero scale, say).
  void ViewMatrix(math32::Matrix4& result) override;

 private:
  void makePerspective();
  void makeOrthographic();

  float aspect_;
  float near_;
  float far_;
  Axis axis_;
  Projection proj_;
  float fov_;
  float size_;
  bool projChanged_ = true;
  math32::Matrix4 projMatrix_;
};

std::shared_ptr<Camera> NewPerspective(float aspect, float zNear, float zFar, float fov, Axis axis);
std::shared_ptr<Camera> NewOrthographic(float aspect, float zNear, float zFar, float size, Axis axis);
// A perspective camera with near plane 0.3, far plane 1000 and a vertical
// field of view of 60 degrees.
std::shared_ptr<Camera> New(float aspect);

}  // namespace camera
