// Scenes and recording graphics for the renderer's GL tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camera/camera.h"
#include "core/node.h"
#include "geometry/plane.h"
#include "gls/test_helpers.h"
#include "graphic/mesh.h"
#include "gui/panel.h"
#include "image/rgba.h"
#include "material/standard.h"
#include "renderer/renderer.h"
#include "testsupport/offscreen.h"
#include "util/panic.h"
#include "util/result.h"

namespace renderer {

// Names in the order their draws were set up (or other nodes rendered).
using DrawLog = std::vector<std::string>;

using testsupport::ReadPixel;

inline std::string Describe(const image::Pixel& p) { return util::Sprintf("(%d, %d, %d, %d)", p.R, p.G, p.B, p.A); }

// Within `tolerance` in R, G and B.
inline void ExpectRgb(const image::Pixel& got, image::Pixel want, int tolerance = 2) {
  EXPECT_NEAR(got.R, want.R, tolerance) << Describe(got);
  EXPECT_NEAR(got.G, want.G, tolerance) << Describe(got);
  EXPECT_NEAR(got.B, want.B, tolerance) << Describe(got);
}

// A 1 × 1 plane facing +z that notes its name each time a draw sets it up.
class Recorder : public graphic::Mesh {
 public:
  Recorder(std::string name, DrawLog& log, std::shared_ptr<material::IMaterial> imat)
      : Mesh(geometry::NewPlane(1, 1), std::move(imat)), name_(std::move(name)), log_(log) {}

  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo) override {
    log_.push_back(name_);
    Mesh::RenderSetup(gs, rinfo);
  }

 private:
  std::string name_;
  DrawLog& log_;
};

// A recording panel: a node that draws through a recording graphic of its
// own (outside the scene graph); without a material it has no draw unit.
class TestPanel : public core::Node, public gui::IPanel {
 public:
  TestPanel(std::string name, DrawLog& log, std::shared_ptr<material::IMaterial> imat, int64_t zLayerDelta)
      : graphic_(std::make_shared<Recorder>(std::move(name), log, std::move(imat))), zLayerDelta_(zLayerDelta) {}

  int64_t ZLayerDelta() const override { return zLayerDelta_; }
  void SetPositionZ(float z) override { Node::SetPositionZ(z); }

  bool Cullable() const override { return graphic_->Cullable(); }
  geometry::Geometry& GetGeometry() override { return graphic_->GetGeometry(); }
  graphic::Graphic& GetGraphic() override { return *graphic_; }
  core::INode& GetINode() override { return *this; }
  geometry::IGeometry& IGeometry() override { return graphic_->IGeometry(); }
  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo) override { graphic_->RenderSetup(gs, rinfo); }
  bool Renderable() const override { return graphic_->Renderable(); }
  void SetCullable(bool cullable) override { graphic_->SetCullable(cullable); }
  void SetRenderable(bool renderable) override { graphic_->SetRenderable(renderable); }

  // Input routing and layout: the renderer never uses them.
  bool Enabled() const override { return true; }
  gui::Panel& GetPanel() override { util::Panic("a test panel has no panel record"); }
  float Height() const override { return 0; }
  bool InsideBorders(float, float) const override { return false; }
  void SetEnabled(bool) override {}
  void SetLayout(std::shared_ptr<gui::ILayout>) override {}
  void SetPosition(float x, float y) override { Node::SetPosition(x, y, Node::Position().Z); }
  void SetPositionX(float x) override { Node::SetPositionX(x); }
  void SetPositionY(float y) override { Node::SetPositionY(y); }
  void SetZLayerDelta(int64_t delta) override { zLayerDelta_ = delta; }
  float Width() const override { return 0; }

 private:
  std::shared_ptr<Recorder> graphic_;
  int64_t zLayerDelta_;
};

// A plain node that notes its Render.
class RecordingNode : public core::Node {
 public:
  RecordingNode(std::string name, DrawLog& log) : name_(std::move(name)), log_(log) {}
  void Render(gls::GLS&) override { log_.push_back(name_); }

 private:
  std::string name_;
  DrawLog& log_;
};

inline std::shared_ptr<material::Standard> Unlit(const math32::Color& color, bool transparent = false) {
  auto mat = material::NewStandard(color);
  mat->SetTransparent(transparent);
  return mat;
}

// A renderer with the built-in library, a root node and a perspective
// camera at (0, 0, 2) looking down -z, which is part of the scene.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gs = gls::NewGLS();
    ASSERT_NE(gs, nullptr);
    r = NewRenderer(*gs);
    ASSERT_TRUE(r->AddDefaultShaders().ok());
    scene = core::NewNode();
    cam = camera::NewPerspective(1, 0.1f, 100, 60, camera::Vertical);
    cam->SetPosition(0, 0, 2);
    scene->Add(cam);
  }

  // The specs of the program the renderer made current last.
  const ShaderSpecs* currentSpecs() const {
    for (const ProgSpecs& p : r->Generated()) {
      if (p.program.get() == gs->Prog()) return &p.specs;
    }
    return nullptr;
  }

  std::unique_ptr<gls::GLS> gs;
  std::unique_ptr<Renderer> r;  // after gs: its programs go first
  std::shared_ptr<core::Node> scene;
  std::shared_ptr<camera::Camera> cam;
  DrawLog log;
};

}  // namespace renderer
