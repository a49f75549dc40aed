// The renderer drawing small scenes on the real GL.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geometry/plane.h"
#include "graphic/mesh.h"
#include "image/rgba.h"
#include "light/ambient.h"
#include "light/directional.h"
#include "light/point.h"
#include "light/spot.h"
#include "renderer/scene_test_helpers.h"
#include "texture/texture2d.h"

namespace renderer {
namespace {

std::shared_ptr<graphic::Mesh> plane(const math32::Color& color = {1, 1, 1}) {
  return graphic::NewMesh(geometry::NewPlane(1, 1), Unlit(color));
}

void expectStats(const Stats& got, const Stats& want) {
  EXPECT_EQ(got.GraphicMats, want.GraphicMats);
  EXPECT_EQ(got.Lights, want.Lights);
  EXPECT_EQ(got.Panels, want.Panels);
  EXPECT_EQ(got.Others, want.Others);
}

// Draws one frame of a 1 × 1 plane in the camera's view, lit by an ambient and a point light, then
// checks the colour, the counters and the depth-write state the frame leaves.
TEST_F(SceneTest, DrawsALitMeshWhereTheCameraLooks) {
  testsupport::OffscreenTarget target(*gs, 32, 32);
  auto mat = material::NewStandard({0.5f, 0.25f, 0.125f});
  mat->SetSpecularColor({0, 0, 0});
  scene->Add(graphic::NewMesh(geometry::NewPlane(1, 1), mat));
  scene->Add(light::NewAmbient({1, 1, 1}, 0.2f));
  auto point = light::NewPoint({1, 1, 1}, 0.6f);
  point->SetLinearDecay(0);
  point->SetQuadraticDecay(0);
  point->SetPosition(0, 0, 2);
  scene->Add(point);

  target.Clear();
  const auto drawn = r->Render(*scene, *cam);
  ASSERT_TRUE(drawn.ok()) << drawn.error().message;

  // 0.2 of the colour from the ambient light and 0.6 from the point light head-on.
  ExpectRgb(ReadPixel(16, 16), {102, 51, 26});
  // The corner lies outside the plane, so it keeps the colour the target was cleared to.
  ExpectRgb(ReadPixel(1, 1), {0, 0, 0});
  // The one unit sets up each of the two lights once. The camera and the root node are classified
  // as others.
  expectStats(r->Stats(), {.GraphicMats = 1, .Lights = 2, .Panels = 0, .Others = 2});
  // Render restores depth writes on its way out, whatever the materials set while drawing.
  GLboolean depthWrites = GL_FALSE;
  gls::glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_TRUE);
}

// Each light of a kind goes to its own element of the kind's array: with two
// of a kind, red and blue, a white surface shows both. A white light of
// another kind comes first in the scene, so that an index counted over all
// lights would miss.
TEST_F(SceneTest, GivesEachLightItsPlaceAmongTheLightsOfItsKind) {
  const auto ambient = [](const math32::Color& c, float i) -> std::shared_ptr<core::Node> {
    return light::NewAmbient(c, i);
  };
  // Lights facing the plane from (0, 0, 1) and without decay reach it at full strength.
  const auto directional = [](const math32::Color& c, float i) -> std::shared_ptr<core::Node> {
    auto d = light::NewDirectional(c, i);
    d->SetPosition(0, 0, 1);
    return d;
  };
  const auto point = [](const math32::Color& c, float i) -> std::shared_ptr<core::Node> {
    auto p = light::NewPoint(c, i);
    p->SetPosition(0, 0, 1);
    p->SetLinearDecay(0);
    p->SetQuadraticDecay(0);
    return p;
  };
  const auto spot = [](const math32::Color& c, float i) -> std::shared_ptr<core::Node> {
    auto s = light::NewSpot(c, i);
    s->SetPosition(0, 0, 1);
    s->SetDirection(0, 0, -1);
    s->SetCutoffAngle(45);
    return s;
  };
  using Make = std::function<std::shared_ptr<core::Node>(const math32::Color&, float)>;
  struct Case {
    const char* kind;
    Make make;
    Make other;
  };
  // The other kind is white at 0.25, so the centre pixel should read 0.25 + 0.5 = 0.75 of 255 in
  // red and blue (191) and 0.25 in green (64).
  const Case cases[] = {
      {"ambient", ambient, directional},
      {"directional", directional, ambient},
      {"point", point, ambient},
      {"spot", spot, directional},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    testsupport::OffscreenTarget target(*gs, 32, 32);
    // Each case gets a fresh root, so no light from the previous case stays in the scene. The
    // camera must be added back.
    scene = core::NewNode();
    scene->Add(cam);
    auto mat = Unlit({1, 1, 1});
    mat->SetSpecularColor({0, 0, 0});
    scene->Add(graphic::NewMesh(geometry::NewPlane(1, 1), mat));
    scene->Add(c.other({1, 1, 1}, 0.25f));
    scene->Add(c.make({1, 0, 0}, 0.5f));
    scene->Add(c.make({0, 0, 1}, 0.5f));

    target.Clear();
    const auto drawn = r->Render(*scene, *cam);
    ASSERT_TRUE(drawn.ok()) << drawn.error().message;
    // 0.25 white, 0.5 red and 0.5 blue.
    ExpectRgb(ReadPixel(16, 16), {191, 64, 191});
  }
}

// Light maxima of the frame: ambient, directional, point, spot.
using Maxima = std::array<int64_t, 4>;

// Traces four scenes: a hidden subtree, a culled parent, a graphic that is not cullable, and one
// that is not renderable. It compares the counters and the per-kind light maxima against each
// case's expected values.
TEST_F(SceneTest, ClassifiesOnlyTheVisibleAndListsOnlyWhatIsInView) {
  struct Case {
    const char* name;
    void (*build)(core::Node& scene);
    Stats want;  // the camera and the root are two others
    Maxima maxima;
  };
  const Case cases[] = {
      {"a hidden node hides its subtree, lights included",
       [](core::Node& s) {
         auto hidden = core::NewNode();
         hidden->SetVisible(false);
         hidden->Add(light::NewPoint({1, 1, 1}, 1));
         hidden->Add(plane());
         s.Add(hidden);
         s.Add(light::NewAmbient({1, 1, 1}, 1));
         s.Add(plane());
       },
       {.GraphicMats = 1, .Lights = 1, .Panels = 0, .Others = 2},
       {1, 0, 0, 0}},
      {"a culled graphic's visible children are still classified",
       [](core::Node& s) {
         auto away = plane();
         away->SetPosition(100, 0, 0);
         auto back = plane();
         back->SetPosition(-100, 0, 0);
         away->Add(back);
         away->Add(light::NewDirectional({1, 1, 1}, 1));
         s.Add(away);
       },
       {.GraphicMats = 1, .Lights = 1, .Panels = 0, .Others = 2},
       {0, 1, 0, 0}},
      {"a graphic that is not cullable is listed wherever it is",
       [](core::Node& s) {
         auto away = plane();
         away->SetPosition(100, 0, 0);
         away->SetCullable(false);
         s.Add(away);
       },
       {.GraphicMats = 1, .Lights = 0, .Panels = 0, .Others = 2},
       {0, 0, 0, 0}},
      {"a graphic that is not renderable is listed nowhere, its children are",
       [](core::Node& s) {
         auto off = plane();
         off->SetRenderable(false);
         off->Add(core::NewNode());
         s.Add(off);
       },
       {.GraphicMats = 0, .Lights = 0, .Panels = 0, .Others = 3},
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::OffscreenTarget target(*gs, 8, 8);
    // Each case gets a new renderer with the default shaders, so nothing from the previous case's
    // frame carries over.
    r = NewRenderer(*gs);
    ASSERT_TRUE(r->AddDefaultShaders().ok());
    scene = core::NewNode();
    scene->Add(cam);
    c.build(*scene);

    target.Clear();
    const auto drawn = r->Render(*scene, *cam);
    ASSERT_TRUE(drawn.ok()) << drawn.error().message;
    expectStats(r->Stats(), c.want);
    // Without any unit no program is chosen this frame, so the current specs would tell nothing
    // about it.
    if (c.want.GraphicMats == 0) continue;
    const ShaderSpecs* specs = currentSpecs();
    ASSERT_NE(specs, nullptr);
    EXPECT_EQ((Maxima{specs->AmbientLightsMax, specs->DirLightsMax, specs->PointLightsMax, specs->SpotLightsMax}),
              c.maxima);
  }
}

// A recording plane under a node of its own at (0, 0, parentZ).
struct Unit {
  const char* name;
  int64_t order;
  float z;
  bool transparent;
  float parentZ = 0;
};

// Returns the recorder so the caller can still change its material or culling.
std::shared_ptr<Recorder> addUnit(core::Node& scene, DrawLog& log, const Unit& u) {
  auto parent = core::NewNode();
  parent->SetPosition(0, 0, u.parentZ);
  auto rec = std::make_shared<Recorder>(u.name, log, Unlit({1, 1, 1}, u.transparent));
  rec->SetPosition(0, 0, u.z);
  rec->SetRenderOrder(u.order);
  parent->Add(rec);
  scene.Add(parent);
  return rec;
}

// In the first case the opaque units sort ascending by render order, then key: A, B, D, C. They
// are drawn from the end: C, D, B, A. The transparent units G, E, F are drawn as sorted. The other
// node follows after every unit.
TEST_F(SceneTest, DrawsOpaqueUnitsFrontToBackThenTransparentBackToFront) {
  struct Case {
    const char* name;
    std::vector<Unit> units;
    DrawLog want;
  };
  const Case cases[] = {
      {"opaque from the highest render order down, transparent from the lowest up",
       {{"A", 0, 0, false},
        {"B", 0, 0.5f, false},
        {"C", 100, 0, false},
        {"D", 1, 0, false},
        {"E", 0, 0, true},
        {"F", 0, 0.5f, true},
        {"G", -1, 0, true}},
       {"C", "D", "B", "A", "G", "E", "F", "other"}},
      // A at z 0.1 lies nearer than B at 0.15 in the world, but the key is
      // the local position through the model-view matrix: 0.2 for A, 0.1 for B.
      {"the depth key counts the local position twice",
       {{"A", 0, 0.1f, true}, {"B", 0, -0.05f, true, 0.2f}},
       {"B", "A", "other"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::OffscreenTarget target(*gs, 8, 8);
    scene = core::NewNode();
    scene->Add(cam);
    for (const Unit& u : c.units) addUnit(*scene, log, u);
    scene->Add(std::make_shared<RecordingNode>("other", log));
    // The log is a fixture member shared by the cases, so it is emptied before each frame.
    log.clear();

    target.Clear();
    const auto drawn = r->Render(*scene, *cam);
    ASSERT_TRUE(drawn.ok()) << drawn.error().message;
    EXPECT_EQ(log, c.want);
  }
}

// Every fourth unit has a NaN depth. The rest must still come out in falling depth, which only
// holds if the comparator keeps a strict weak order with NaN keys present.
TEST_F(SceneTest, SortsUnitsWithoutADepth) {
  constexpr int kUnits = 40;
  testsupport::OffscreenTarget target(*gs, 8, 8);
  std::vector<std::string> names;
  for (int i = 0; i < kUnits; ++i) names.push_back(std::to_string(i));
  const auto depth = [](int i) { return i % 4 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.01f * i; };
  for (int i = 0; i < kUnits; ++i) {
    // Scattered, so that the sort has work to do.
    const int k = (i * 17) % kUnits;
    // Not cullable, so the frustum test drops no unit, whatever its depth.
    addUnit(*scene, log, {names[k].c_str(), 0, depth(k), false})->SetCullable(false);
  }

  target.Clear();
  ASSERT_TRUE(r->Render(*scene, *cam).ok());
  ASSERT_EQ(log.size(), static_cast<std::size_t>(kUnits));
  // Starting at infinity lets the first numbered depth pass; NaN depths are skipped.
  float last = std::numeric_limits<float>::infinity();
  for (const std::string& name : log) {
    const float z = depth(std::stoi(name));
    if (std::isnan(z)) continue;
    EXPECT_LT(z, last) << name;  // front to back
    last = z;
  }
}

// Panels take depths from -1 + Panels × 0.00001 upward, in layer order and then in the order met.
// In the first case three panels give -0.99997, -0.99998 and -0.99999.
TEST_F(SceneTest, LayersPanelsAndGivesThemTheirDepth) {
  struct PanelSpec {
    const char* name;
    int64_t delta;
    bool transparent;
    // An index into the panels built so far, so it must be below the panel's own index.
    int parent = -1;  // index of the enclosing panel
    bool drawn = true;
  };
  struct Case {
    const char* name;
    std::vector<PanelSpec> panels;
    std::vector<Unit> units;
    std::vector<float> z;  // of each panel
    DrawLog want;
  };
  // Nested deltas add up, giving X layer 1, Y 1 + 2 = 3, W 2 and V 4. So the draw order is X, W,
  // Y, V, and the depths run -0.99996 through -0.99999 in that order.
  const Case cases[] = {
      {"three panels in layers 0, 0 and 1",
       {{"P0", 0, true}, {"P1", 0, true}, {"P2", 1, true}},
       {},
       {-0.99997f, -0.99998f, -0.99999f},
       {"P0", "P1", "P2"}},
      {"a single panel", {{"Q", 0, true}}, {}, {-0.99999f}, {"Q"}},
      {"nested deltas add up",
       {{"X", 1, true}, {"Y", 2, true, 0}, {"W", 2, true}, {"V", 4, true}},
       {},
       {-0.99996f, -0.99998f, -0.99997f, -0.99999f},
       {"X", "W", "Y", "V"}},
      {"opaque panels first, the last one first; one without a unit takes its depth only",
       {{"O1", 0, false}, {"O2", 0, false}, {"N", 0, false, -1, false}, {"T", 0, true}},
       {{"G", 0, 0, false}, {"H", 0, 0, true}},
       {-0.99996f, -0.99997f, -0.99998f, -0.99999f},
       {"O2", "O1", "G", "H", "T"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::OffscreenTarget target(*gs, 8, 8);
    scene = core::NewNode();
    scene->Add(cam);
    std::vector<std::shared_ptr<TestPanel>> panels;
    for (const PanelSpec& p : c.panels) {
      // The case that takes no material is the panel the case name describes as having no unit.
      auto imat = p.drawn ? Unlit({1, 1, 1}, p.transparent) : nullptr;
      panels.push_back(std::make_shared<TestPanel>(p.name, log, imat, p.delta));
      core::Node& parent = p.parent < 0 ? *scene : *panels[p.parent];
      parent.Add(panels.back());
    }
    for (const Unit& u : c.units) addUnit(*scene, log, u);
    log.clear();

    target.Clear();
    const auto drawn = r->Render(*scene, *cam);
    ASSERT_TRUE(drawn.ok()) << drawn.error().message;
    EXPECT_EQ(log, c.want);
    // The count includes a panel without a unit, which still took its depth.
    EXPECT_EQ(r->Stats().Panels, static_cast<int64_t>(c.panels.size()));
    for (std::size_t i = 0; i < panels.size(); ++i) {
      // Successive depths differ by only 0.00001, so the tolerance must stay well below that step.
      EXPECT_NEAR(panels[i]->Position().Z, c.z[i], 1e-6) << c.panels[i].name;
    }
  }
}

// Four lights are in the scene: ambient, directional and two point lights. Each case draws one
// unit, so its light set-ups are the lights of the kinds the material uses: 1 + 1 + 2 = 4, 1, or 1
// + 2 = 3.
TEST_F(SceneTest, ChoosesEachUnitsProgramByItsLightsAndTextures) {
  testsupport::OffscreenTarget target(*gs, 8, 8);
  scene->Add(light::NewAmbient({1, 1, 1}, 0.5f));
  scene->Add(light::NewDirectional({1, 1, 1}, 0.5f));
  scene->Add(light::NewPoint({1, 1, 1}, 0.5f));
  scene->Add(light::NewPoint({1, 1, 1}, 0.5f));
  auto pixel = std::make_shared<image::RGBA>(1, 1);
  pixel->Fill({255, 255, 255, 255});

  struct Case {
    const char* name;
    int64_t useLights;
    int textures;
    Maxima maxima;
    int64_t lights;  // set-ups for the one unit
  };
  const Case cases[] = {
      {"every kind", material::UseLightAll, 0, {1, 1, 2, 0}, 4},
      {"ambient only", material::UseLightAmbient, 0, {1, 0, 0, 0}, 1},
      {"directional and point, two textures", material::UseLightDirectional | material::UseLightPoint, 2,
       {0, 1, 2, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mat = Unlit({1, 1, 1});
    mat->SetUseLights(c.useLights);
    for (int t = 0; t < c.textures; ++t) mat->AddTexture(texture::NewTexture2DFromRGBA(pixel));
    auto mesh = graphic::NewMesh(geometry::NewPlane(1, 1), mat);
    scene->Add(mesh);

    target.Clear();
    const auto drawn = r->Render(*scene, *cam);
    ASSERT_TRUE(drawn.ok()) << drawn.error().message;
    const ShaderSpecs* specs = currentSpecs();
    ASSERT_NE(specs, nullptr);
    EXPECT_EQ((Maxima{specs->AmbientLightsMax, specs->DirLightsMax, specs->PointLightsMax, specs->SpotLightsMax}),
              c.maxima);
    EXPECT_EQ(specs->MatTexturesMax, c.textures);
    EXPECT_EQ(r->Stats().Lights, c.lights);
    // Removed so the next case again draws a single unit, which the set-up count relies on.
    scene->Remove(mesh.get());
  }
}

// Later sources win on a shared name: B becomes 2 from the geometry and C becomes 3 from the
// graphic, while A keeps the material's 1.
TEST_F(SceneTest, MergesDefinesOfMaterialGeometryAndGraphicInThatOrder) {
  testsupport::OffscreenTarget target(*gs, 8, 8);
  auto mat = Unlit({1, 1, 1});
  mat->ShaderDefines = {{{"ORV_A", "1"}, {"ORV_B", "1"}, {"ORV_C", "1"}}};
  auto geom = geometry::NewPlane(1, 1);
  geom->ShaderDefines = {{{"ORV_B", "2"}, {"ORV_C", "2"}}};
  auto mesh = graphic::NewMesh(geom, mat);
  mesh->ShaderDefines = {{{"ORV_C", "3"}}};
  scene->Add(mesh);

  target.Clear();
  ASSERT_TRUE(r->Render(*scene, *cam).ok());
  const ShaderSpecs* specs = currentSpecs();
  ASSERT_NE(specs, nullptr);
  ASSERT_TRUE(specs->Defines.has_value());
  EXPECT_TRUE(specs->Defines->Equals({{{"ORV_A", "1"}, {"ORV_B", "2"}, {"ORV_C", "3"}}}));
}

// The opaque keys fall from U1 to U4, so the draw order would be U1, U2, Bad, U4. The bad program
// ends the frame at Bad, so U4, T and the other node are never drawn. U2 left depth writes off,
// yet Render must turn them back on.
TEST_F(SceneTest, AFailingProgramEndsTheFrameWithDepthWritesOn) {
  testsupport::OffscreenTarget target(*gs, 8, 8);
  addUnit(*scene, log, {"U1", 0, 0.3f, false});
  // Depth writes off, like the skybox's.
  auto u2 = addUnit(*scene, log, {"U2", 0, 0.2f, false});
  dynamic_cast<material::Material&>(u2->Materials().front().IMaterial()).SetDepthMask(false);
  auto bad = addUnit(*scene, log, {"Bad", 0, 0.1f, false});
  dynamic_cast<material::Material&>(bad->Materials().front().IMaterial()).SetShader("missing");
  addUnit(*scene, log, {"U4", 0, 0, false});
  addUnit(*scene, log, {"T", 0, 0, true});
  scene->Add(std::make_shared<RecordingNode>("other", log));

  target.Clear();
  const auto drawn = r->Render(*scene, *cam);
  ASSERT_FALSE(drawn.ok());
  EXPECT_EQ(drawn.error().message, "Program:missing not found");
  EXPECT_EQ(log, (DrawLog{"U1", "U2"}));
  GLboolean depthWrites = GL_FALSE;
  gls::glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_TRUE);
}

// A light of none of the four kinds.
class OddLight : public core::Node, public light::ILight {
 public:
  void RenderSetup(gls::GLS&, const core::RenderInfo&, int32_t) override {}
};

using SceneDeathTest = SceneTest;

TEST_F(SceneDeathTest, AbortsOnALightOfAnotherKind) {
  // The threadsafe style runs the dying test in a fresh run of the test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  scene->Add(std::make_shared<OddLight>());
  // The cast only discards the returned status; the process is expected to end before it returns.
  EXPECT_DEATH((void)r->Render(*scene, *cam), "Invalid light type");
}

}  // namespace
}  // namespace renderer
