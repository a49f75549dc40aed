// What the renderer sees of a GUI panel: a drawable graphic that lies in a
// z-layer instead of the 3D scene and gets its depth from the renderer.
#pragma once

#include <cstdint>

#include "graphic/graphic.h"

namespace gui {

// The graphic operations (Renderable, GetGraphic, ...) come from IGraphic.
// The renderer tests a node for IPanel before IGraphic, so a panel is never
// drawn as an ordinary graphic.
class IPanel : public virtual graphic::IGraphic {
 public:
  // Added to the z-layer of the enclosing panels; the scene is layer 0.
  virtual int64_t ZLayerDelta() const = 0;
  // The depth in clip space the renderer gives the panel every frame.
  virtual void SetPositionZ(float z) = 0;
};

}  // namespace gui
