/*
 * Runs graphics against a live GL context and checks what actually reaches the GPU: the vertex ids
 * a draw unit sends, the matrix uniforms a mesh, skybox or sprite uploads, and which skybox face
 * lands at the centre of an offscreen target. Each test builds its own gls state, through Scene or
 * NewGLS, and makes a test program current before rendering, because uniforms are read back from
 * that program. Capture builds and makes current its own feedback program, so its draws must come
 * after it is constructed. The matrix cases share TestCamera, whose projection mixes rows so that
 * a wrong product order changes the expected numbers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/box.h"
#include "gls/program.h"
#include "gls/test_helpers.h"
#include "graphic/mesh.h"
#include "graphic/skybox.h"
#include "graphic/sprite.h"
#include "graphic/test_helpers.h"
#include "math32/quaternion.h"
#include "testsupport/offscreen.h"

namespace graphic {
namespace {

// The fragment stage is added only when one is given, since the transform-feedback program has
// none. A failed build is recorded as a test failure, but the program is still returned, so the
// caller always gets an object to use.
std::unique_ptr<gls::Program> BuildProgram(gls::GLS& gs, const char* vertex, const char* fragment = nullptr) {
  auto program = gs.NewProgram();
  program->AddShader(GL_VERTEX_SHADER, vertex);
  if (fragment != nullptr) program->AddShader(GL_FRAGMENT_SHADER, fragment);
  const auto built = program->Build();
  EXPECT_TRUE(built.ok()) << built.error().message;
  return program;
}

// A state object of its own with a test program current.
struct Scene {
  std::unique_ptr<gls::GLS> gs = gls::NewGLS();
  std::unique_ptr<gls::Program> program;

  // gs is declared before program, so it is initialised first and BuildProgram can use it. The
  // program is made current at once, so the uploads from RenderSetup land in it.
  explicit Scene(const char* vertex, const char* fragment = nullptr) : program(BuildProgram(*gs, vertex, fragment)) {
    gs->UseProgram(*program);
  }
};

// Takes the sixteen values row by row, as Set does, so the tables below read like matrices written
// on paper. Floats later gives the stored order, the one GL reads back.
math32::Matrix4 Rows(std::array<float, 16> r) {
  math32::Matrix4 m;
  m.Set(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15]);
  return m;
}

// The view translates by (0, 0, -5).
const math32::Matrix4 kMovedView = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5, 0, 0, 0, 1});
// The same after a camera turn of a quarter about Y: world x goes to view z.
const math32::Matrix4 kTurnedView = Rows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, -5, 0, 0, 0, 1});

// The projection mixes rows so that the order of the products shows.
core::RenderInfo TestCamera(const math32::Matrix4& view = kMovedView) {
  core::RenderInfo rinfo;
  rinfo.ViewMatrix = view;
  // For a view-space point (x, y, z, 1) this gives (x, 2y, 3z + 1, -z).
  rinfo.ProjMatrix = Rows({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 1, 0, 0, -1, 0});
  return rinfo;
}

// Records, through transform feedback, the vertex ids a draw call sends
// down: the index values for indexed geometry, first..first+n-1 otherwise.
class Capture {
 public:
  explicit Capture(gls::GLS& gs) : gs_(gs), program_(BuildProgram(gs, kVertex)) {
    // Varyings take effect at the next link; the stages are still attached.
    const char* varyings[] = {"vid"};
    gls::glTransformFeedbackVaryings(program_->Handle(), 1, varyings, GL_INTERLEAVED_ATTRIBS);
    gls::glLinkProgram(program_->Handle());
    gs.UseProgram(*program_);
    gls::glGenBuffers(1, &buffer_);
    gls::glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer_);
    // Room for kMaxVertices ids of one float each; every case below sends at most the cube's 36.
    gls::glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, kMaxVertices * sizeof(float), nullptr, GL_STREAM_READ);
    // The query counts the triangles actually written, which tells Draw how many floats to read
    // back.
    gls::glGenQueries(1, &query_);
  }
  ~Capture() {
    gls::glDeleteQueries(1, &query_);
    gls::glDeleteBuffers(1, &buffer_);
  }

  // Binds the buffer to feedback slot 0 and turns rasterising off, so nothing reaches the screen.
  // It then renders the unit inside a triangle feedback pass and reads back three ids per written
  // triangle. Example: the whole cube writes 12 triangles, so 36 floats come back and are
  // converted to ints.
  std::vector<int> Draw(const GraphicMaterial& unit) {
    gls::glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer_);
    gs_.Enable(GL_RASTERIZER_DISCARD);
    gls::glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, query_);
    gls::glBeginTransformFeedback(GL_TRIANGLES);
    unit.Render(gs_, TestCamera());
    gls::glEndTransformFeedback();
    gls::glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
    // Rasterising is turned back on before the next case uses this state.
    gs_.Disable(GL_RASTERIZER_DISCARD);
    GLuint triangles = 0;
    // GL_QUERY_RESULT waits until the count is available, so the buffer read below sees the
    // finished pass.
    gls::glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &triangles);
    std::vector<float> ids(3 * triangles);
    gls::glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer_);
    gls::glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, ids.size() * sizeof(float), ids.data());
    return std::vector<int>(ids.begin(), ids.end());
  }

 private:
  static constexpr std::size_t kMaxVertices = 256;
  static constexpr const char* kVertex =
      "#version 330 core\n"
      "in vec3 VertexPosition;\n"
      "out float vid;\n"
      "void main() {\n"
      "  vid = float(gl_VertexID);\n"
      "  gl_Position = vec4(VertexPosition, 1.0);\n"
      "}\n";

  gls::GLS& gs_;
  std::unique_ptr<gls::Program> program_;
  GLuint buffer_ = 0;
  GLuint query_ = 0;
};

std::vector<int> Range(int first, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(first + i);
  return v;
}

// Each case must issue exactly one draw call, even when it sends nothing. The captured ids show
// which range the call covered.
TEST(GraphicMaterial, RenderDrawsTheUnitsRangeOnce) {
  auto gs = gls::NewGLS();
  Capture capture(*gs);
  auto mat = std::make_shared<material::Material>("capture");
  auto cube = geometry::NewCube(1);
  const math32::ArrayU32& ci = cube->Indices();
  // The cube's own index values serve as the expected ids of indexed draws.
  const std::vector<int> cubeIndices(ci.Data(), ci.Data() + ci.Len());

  auto whole = NewMesh(cube, mat);
  auto face3 = NewMesh(cube, nullptr);
  face3->AddGroupMaterial(*face3, mat, 3);
  auto soup = NewMesh(NewTriangleSoup(true), mat);
  // The soup now has two units: the one from NewMesh over all six vertices, and this one over
  // vertices 3, 4 and 5.
  soup->AddMaterial(*soup, mat, 3, 3);
  auto noAttributes = NewMesh(NewTriangleSoup(false), mat);
  auto noBuffer = NewMesh(geometry::NewGeometry(), mat);

  // Group 3 starts at index 18, which is byte 72 with four-byte indices, and covers indices 18 to
  // 23. The last two cases expect no ids but still one draw call.
  const struct {
    const char* label;
    const GraphicMaterial& unit;
    std::vector<int> want;
  } cases[] = {
      {"indexed, whole geometry", whole->Materials()[0], cubeIndices},
      {"indexed, group 3 from byte 72", face3->Materials()[0],
       std::vector<int>(cubeIndices.begin() + 18, cubeIndices.begin() + 24)},
      {"vertices, all", soup->Materials()[0], Range(0, 6)},
      {"vertices, a range", soup->Materials()[1], Range(3, 3)},
      {"vertex buffer without attributes", noAttributes->Materials()[0], {}},
      {"no vertex buffer", noBuffer->Materials()[0], {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Stats are compared before and after each draw, so earlier calls on the same state do not
    // count.
    const gls::Stats before = gs->Stats();
    EXPECT_EQ(capture.Draw(c.unit), c.want);
    EXPECT_EQ((gs->Stats() - before).Drawcalls, 1u);
  }
}

// The vector is pre-filled with -99, so an element that GL did not write shows up as a mismatch. A
// uniform the program lacks fails the location check.
std::vector<float> UniformFloats(const gls::Program& program, const char* name, int n) {
  const GLint location = gls::glGetUniformLocation(program.Handle(), name);
  EXPECT_GE(location, 0) << name;
  std::vector<float> v(n, -99);
  gls::glGetUniformfv(program.Handle(), location, v.data());
  return v;
}

// The stored elements in order: column by column, as the uniform read returns them.
std::vector<float> Floats(const math32::Matrix4& m) { return {m.Elements.begin(), m.Elements.end()}; }

// A size mismatch ends only this helper, not the calling test.
void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "element " << i;
}

// Every matrix uniform of the built-in shaders is live, so each can be read back.
const char* const kMatricesVertex =
    "#version 330 core\n"
    "in vec3 VertexPosition;\n"
    "uniform mat4 ModelMatrix;\n"
    "uniform mat4 ModelViewMatrix;\n"
    "uniform mat4 MVP;\n"
    "uniform mat3 NormalMatrix;\n"
    "void main() {\n"
    "  gl_Position = ModelMatrix * ModelViewMatrix * MVP * vec4(NormalMatrix * VertexPosition, 1.0);\n"
    "}\n";

// The mesh's matrices, and the skybox's without their translation. Each
// graphic sits at (0, 2, 0) under a node at (1, 0, 0).
TEST(Graphics, UploadTheMatricesOfTheirNodeAndTheCamera) {
  Scene scene(kMatricesVertex);
  gls::GLS& gs = *scene.gs;
  // Each case builds a fresh graphic, so matrices left over from one case cannot carry into the
  // next.
  const auto mesh = [] { return std::shared_ptr<Graphic>(NewMesh(geometry::NewCube(1), nullptr)); };
  const auto skybox = [] { return std::shared_ptr<Graphic>(std::make_shared<Skybox>()); };
  using Uploads = std::vector<std::pair<const char*, std::vector<float>>>;
  const struct {
    const char* label;
    std::function<std::shared_ptr<Graphic>()> make;
    math32::Matrix4 view;
    math32::Vector3 scale;
    Uploads want;  // normal matrices column by column
  } cases[] = {
      {"mesh scaled (2, 4, 1)",
       mesh,
       kMovedView,
       {2, 4, 1},
       {{"ModelMatrix", Floats(Rows({2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1}))},
        {"ModelViewMatrix", Floats(Rows({2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 1, -5, 0, 0, 0, 1}))},
        {"MVP", Floats(Rows({2, 0, 0, 1, 0, 8, 0, 4, 0, 0, 3, -14, 0, 0, -1, 5}))},
        {"NormalMatrix", {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 1}}}},
      // The normal matrix is that of the model-view matrix: with R the turn,
      // (R·S)^-T = R·S^-1.
      {"mesh scaled (2, 4, 1) under a turned camera",
       mesh,
       kTurnedView,
       {2, 4, 1},
       {{"ModelMatrix", Floats(Rows({2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1}))},
        {"ModelViewMatrix", Floats(Rows({0, 0, -1, 0, 0, 4, 0, 2, 2, 0, 0, -4, 0, 0, 0, 1}))},
        {"MVP", Floats(Rows({0, 0, -1, 0, 0, 8, 0, 4, 6, 0, 0, -11, -2, 0, 0, 4}))},
        {"NormalMatrix", {0, 0, 0.5f, 0, 0.25f, 0, -1, 0, 0}}}},
      // Not invertible: the normal matrix falls back to the identity and still goes up.
      {"mesh flattened on X",
       mesh,
       kMovedView,
       {0, 1, 1},
       {{"ModelMatrix", Floats(Rows({0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1}))},
        {"ModelViewMatrix", Floats(Rows({0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, -5, 0, 0, 0, 1}))},
        {"MVP", Floats(Rows({0, 0, 0, 1, 0, 2, 0, 4, 0, 0, 3, -14, 0, 0, -1, 5}))},
        {"NormalMatrix", {1, 0, 0, 0, 1, 0, 0, 0, 1}}}},
      {"skybox, camera moved",
       skybox,
       kMovedView,
       {1, 1, 1},
       {{"ModelViewMatrix", Floats(math32::Matrix4{})},
        {"MVP", Floats(Rows({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 1, 0, 0, -1, 0}))},
        {"NormalMatrix", {1, 0, 0, 0, 1, 0, 0, 0, 1}}}},
      {"skybox scaled (2, 4, 1) under a turned camera",
       skybox,
       kTurnedView,
       {2, 4, 1},
       {{"ModelViewMatrix", Floats(Rows({0, 0, -1, 0, 0, 4, 0, 0, 2, 0, 0, 0, 0, 0, 0, 1}))},
        {"MVP", Floats(Rows({0, 0, -1, 0, 0, 8, 0, 0, 6, 0, 0, 1, -2, 0, 0, 0}))},
        {"NormalMatrix", {0, 0, 0.5f, 0, 0.25f, 0, -1, 0, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto parent = core::NewNode();
    parent->SetPosition(1, 0, 0);
    auto graphic = c.make();
    graphic->SetPosition(0, 2, 0);
    graphic->SetScale(c.scale.X, c.scale.Y, c.scale.Z);
    parent->Add(graphic);
    // The world translation is the node's (1, 0, 0) plus the graphic's own (0, 2, 0), giving (1,
    // 2, 0) as seen in every ModelMatrix above.
    parent->UpdateMatrixWorld();

    // CalculateMatrices runs first, because Mesh::RenderSetup ignores the camera it is passed and
    // uploads the stored matrices. The Unisets delta checks that exactly the listed uniforms are
    // set: three for the skybox, which has no ModelMatrix uniform.
    graphic->CalculateMatrices(gs, TestCamera(c.view));
    const gls::Stats before = gs.Stats();
    graphic->RenderSetup(gs, TestCamera(c.view));
    EXPECT_EQ((gs.Stats() - before).Unisets, c.want.size());
    for (const auto& [name, floats] : c.want) {
      SCOPED_TRACE(name);
      ExpectNear(UniformFloats(*scene.program, name, static_cast<int>(floats.size())), floats);
    }
  }
}

TEST(Sprite, UploadsACameraFacingMVP) {
  Scene scene(
      "#version 330 core\n"
      "in vec3 VertexPosition;\n"
      "uniform mat4 MVP;\n"
      "void main() { gl_Position = MVP * vec4(VertexPosition, 1.0); }\n");
  gls::GLS& gs = *scene.gs;

  // The parent turns a quarter about Y; the sprite still lies in the view
  // plane, turned a quarter about the view axis by its own angle.
  auto parent = core::NewNode();
  parent->SetPosition(0, 0, -3);
  parent->SetRotation(0, math32::Pi / 2, 0);
  auto sprite = NewSprite(1, 1, std::make_shared<material::Material>("sprite"));
  sprite->SetPosition(1, 0, 0);
  sprite->SetRotation(0, 0, math32::Pi / 2);
  sprite->SetScale(2, 2, 2);
  parent->Add(sprite);
  parent->UpdateMatrixWorld();

  // With the identity view, MV carries the sprite's world translation (0, 0, -4), because the
  // parent's quarter turn about Y takes the local (1, 0, 0) to (0, 0, -1). Its upper block is
  // scale 2 turned a quarter in the view plane: rows (0, -2, 0), (2, 0, 0) and (0, 0, 2).
  // TestCamera's projection then gives the expected rows; for example, the third row is 3·(0, 0,
  // 2, -4) + (0, 0, 0, 1) = (0, 0, 6, -11).
  core::RenderInfo rinfo = TestCamera();
  rinfo.ViewMatrix = math32::Matrix4{};
  sprite->CalculateMatrices(gs, rinfo);
  const gls::Stats before = gs.Stats();
  sprite->RenderSetup(gs, rinfo);
  EXPECT_EQ((gs.Stats() - before).Unisets, 1u);
  ExpectNear(UniformFloats(*scene.program, "MVP", 16),
             Floats(Rows({0, -2, 0, 0, 4, 0, 0, 0, 0, 0, 6, -11, 0, 0, -2, 4})));
}

constexpr int kTargetSize = 16;

// The pixel at the centre of the target.
Rgb Centre() {
  // Reads from whichever framebuffer is bound, here the offscreen target.
  const image::Pixel p = testsupport::ReadPixel(kTargetSize / 2, kTargetSize / 2);
  return {p.R, p.G, p.B};
}

bool Near(Rgb a, Rgb b) {
  // Each channel may differ by up to 4 levels.
  const auto close = [](int x, int y) { return std::abs(x - y) <= 4; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

std::string Show(Rgb c) { return util::Sprintf("(%d, %d, %d)", c.r, c.g, c.b); }

// The view of a camera at `position` turned by `euler`; it looks along its -Z.
math32::Matrix4 ViewOf(math32::Vector3 position, math32::Vector3 euler) {
  math32::Quaternion q;
  q.SetFromEuler(euler);
  math32::Matrix4 world;
  world.Compose(position, q, {1, 1, 1});
  math32::Matrix4 view;
  EXPECT_FALSE(view.GetInverse(world).has_value());
  return view;
}

TEST(Skybox, IsDrawnAroundTheCamera) {
  Scene scene(
      "#version 330 core\n"
      "in vec3 VertexPosition;\n"
      "in vec2 VertexTexcoord;\n"
      "uniform mat4 MVP;\n"
      "out vec2 uv;\n"
      "void main() {\n"
      "  uv = VertexTexcoord;\n"
      "  gl_Position = MVP * vec4(VertexPosition, 1.0);\n"
      "}\n",
      "#version 330 core\n"
      "uniform sampler2D MatTexture[1];\n"
      "in vec2 uv;\n"
      "out vec4 color;\n"
      "void main() { color = texture(MatTexture[0], uv); }\n");
  gls::GLS& gs = *scene.gs;
  testsupport::OffscreenTarget target(gs, kTargetSize, kTargetSize);
  const FaceStore faces;
  const embed::Store store = faces.Store();

  const float quarter = math32::Pi / 2;
  // The enum follows the px, nx, py, ny, pz, nz order that is passed to NewEmbedSkybox and used to
  // index kFaceColors.
  enum Face { PX, NX, PY, NY, PZ, NZ };
  const struct {
    const char* label;
    math32::Vector3 cameraPosition, cameraRotation, skyboxPosition, skyboxRotation;
    Face want;
  } cases[] = {
      {"camera at the origin", {}, {}, {}, {}, NZ},
      {"camera moved", {5, -3, 40}, {}, {}, {}, NZ},
      {"skybox moved", {}, {}, {100, 0, 0}, {}, NZ},
      {"camera turned left", {2, 2, 2}, {0, quarter, 0}, {}, {}, NX},
      {"camera turned up", {}, {quarter, 0, 0}, {-7, 0, 3}, {}, PY},
      {"skybox turned", {}, {}, {}, {0, quarter, 0}, PX},
  };
  // Moving the camera or the skybox changes nothing, because the skybox drops the translation;
  // even a camera at z = 40, beyond the far plane at 10, still sees the -Z face. Only turns change
  // the face: a quarter turn about Y makes the camera look along -X, and a quarter turn about X
  // makes it look along +Y.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new skybox is built in each case, so one case's position and rotation cannot leak into the
    // next.
    auto sky = NewEmbedSkybox(store, kSkyPrefix, "jpg", "px", "nx", "py", "ny", "pz", "nz");
    ASSERT_TRUE(sky.ok()) << sky.error().message;
    Skybox& box = **sky;
    box.SetPosition(c.skyboxPosition.X, c.skyboxPosition.Y, c.skyboxPosition.Z);
    box.SetRotation(c.skyboxRotation.X, c.skyboxRotation.Y, c.skyboxRotation.Z);
    box.UpdateMatrixWorld();

    core::RenderInfo rinfo;
    rinfo.ViewMatrix = ViewOf(c.cameraPosition, c.cameraRotation);
    rinfo.ProjMatrix.MakeFrustum(-0.1f, 0.1f, -0.1f, 0.1f, 0.1f, 10);
    target.Clear();
    box.CalculateMatrices(gs, rinfo);
    // The six face units are drawn in order. With the camera inside the cube, only the face
    // straight ahead covers the centre pixel.
    for (const GraphicMaterial& unit : box.Materials()) unit.Render(gs, rinfo);

    const Rgb got = Centre();
    EXPECT_TRUE(Near(got, kFaceColors[c.want])) << Show(got) << " is not " << Show(kFaceColors[c.want]);
    // Culling is on, so the faces seen from inside are the back sides; the depth is left alone.
    GLboolean depthWrites = GL_TRUE;
    gls::glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(gls::glIsEnabled(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(depthWrites, GL_FALSE);
  }
}

}  // namespace
}  // namespace graphic
