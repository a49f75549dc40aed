/*
 * Checks graphics without drawing anything: the defaults of a new graphic, the draw units that
 * meshes, sprites and skyboxes build, the ranges AddMaterial and AddGroupMaterial refuse, the
 * sprite's quad geometry, the SpriteModelView and SkyboxModelView helpers, and how NewEmbedSkybox
 * builds its faces and reports a failing one. Units flattens a graphic's draw units into
 * comparable records, so a whole list can be checked with one equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/box.h"
#include "graphic/mesh.h"
#include "graphic/skybox.h"
#include "graphic/sprite.h"
#include "graphic/test_helpers.h"
#include "graphic_skybox_faces.h"
#include "material/standard.h"
#include "math32/quaternion.h"
#include "texture/texture2d.h"

namespace graphic {
namespace {

std::shared_ptr<material::Material> NewMaterial() { return std::make_shared<material::Material>("test"); }

// Pointers are compared by identity, so a unit matches only when it holds the very same material
// and owner objects.
struct Unit {
  const material::IMaterial* imat;
  int64_t start;
  int64_t count;
  const IGraphic* owner;
  friend bool operator==(const Unit&, const Unit&) = default;
};

std::vector<Unit> Units(const Graphic& g) {
  std::vector<Unit> units;
  for (const GraphicMaterial& u : g.Materials()) units.push_back({&u.IMaterial(), u.Start(), u.Count(), &u.IGraphic()});
  return units;
}

TEST(Graphic, StartsRenderableCullableWithTrianglesAndOrderZero) {
  auto mesh = NewMesh(geometry::NewCube(1), nullptr);
  EXPECT_TRUE(mesh->Renderable());
  EXPECT_TRUE(mesh->Cullable());
  EXPECT_EQ(mesh->RenderOrder(), 0);
  EXPECT_EQ(mesh->Mode(), static_cast<uint32_t>(GL_TRIANGLES));
  EXPECT_TRUE(mesh->ShaderDefines.empty());
  EXPECT_EQ(&mesh->GetGraphic(), mesh.get());
  EXPECT_EQ(&mesh->GetINode(), static_cast<core::INode*>(mesh.get()));
}

TEST(Graphic, DrawUnits) {
  auto mat = NewMaterial();
  auto cube = geometry::NewCube(1);

  auto plain = NewMesh(cube, mat);
  // Start 0 and count 0 make one unit over the whole geometry.
  EXPECT_EQ(Units(*plain), (std::vector<Unit>{{mat.get(), 0, 0, plain.get()}}));

  auto bare = NewMesh(cube, nullptr);
  // Without a material, a mesh has no draw units at all.
  EXPECT_TRUE(Units(*bare).empty());

  // Each face of the unit cube is two triangles: group i covers indices 6i..6i+5.
  auto grouped = NewMesh(cube, nullptr);
  std::vector<Unit> want;
  // Groups are added out of order to show that units keep insertion order and are not sorted by
  // group.
  for (int64_t group : {3, 0, 5}) {
    grouped->AddGroupMaterial(*grouped, mat, group);
    want.push_back({mat.get(), 6 * group, 6, grouped.get()});
  }
  EXPECT_EQ(Units(*grouped), want);

  auto sprite = NewSprite(1, 1, mat);
  EXPECT_EQ(Units(*sprite), (std::vector<Unit>{{mat.get(), 0, 0, sprite.get()}}));
}

TEST(GraphicDeathTest, GroupOutsideTheGeometryAborts) {
  auto mesh = NewMesh(geometry::NewCube(1), nullptr);
  // The cube has groups 0 to 5, so -1 and 6 are both outside it.
  for (int64_t group : {-1, 6}) {
    SCOPED_TRACE(group);
    EXPECT_DEATH(mesh->AddGroupMaterial(*mesh, NewMaterial(), group), "Invalid group index");
  }
}

TEST(GraphicDeathTest, ADrawRangeMustLieWithinTheGeometry) {
  struct Case {
    const char* what;
    bool indexed;  // the unit cube's 36 indices, else six vertices without indices
    int64_t start;
    int64_t count;
    const char* refusal;  // null when the range fits
  };
  // Count 0 means the whole geometry, so it is accepted only with start 0; start 1 with count 0 is
  // refused. The death message names the start, the count and the geometry's size in indices or
  // vertices.
  const Case cases[] = {
      {"all indices", true, 0, 0, nullptr},
      {"the last index", true, 35, 1, nullptr},
      {"all vertices", false, 0, 0, nullptr},
      {"the last three vertices", false, 3, 3, nullptr},
      {"one index past the end", true, 30, 7, "start 30 and count 7 are outside the geometry's 36 indices"},
      {"all indices but from the second", true, 1, 0, "start 1 and count 0 are outside the geometry's 36 indices"},
      {"a negative start", true, -1, 2, "start -1 and count 2 are outside"},
      {"a negative count", true, 0, -1, "start 0 and count -1 are outside"},
      {"one vertex past the end", false, 4, 3, "start 4 and count 3 are outside the geometry's 6 vertices"},
      {"a start past the end", false, 7, 1, "start 7 and count 1 are outside the geometry's 6 vertices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The triangle soup has six vertices and no indices.
    auto mesh = NewMesh(c.indexed ? geometry::NewCube(1) : NewTriangleSoup(true), nullptr);
    auto mat = NewMaterial();
    if (c.refusal == nullptr) {
      mesh->AddMaterial(*mesh, mat, c.start, c.count);
      EXPECT_EQ(Units(*mesh), (std::vector<Unit>{{mat.get(), c.start, c.count, mesh.get()}}));
    } else {
      EXPECT_DEATH(mesh->AddMaterial(*mesh, mat, c.start, c.count), c.refusal);
    }
  }
}

TEST(Sprite, IsAQuadOfPositionsAndTexcoords) {
  auto sprite = NewSprite(2.45f, 0.15f, NewMaterial());
  geometry::Geometry& geom = sprite->GetGeometry();
  const math32::ArrayU32& indices = geom.Indices();
  EXPECT_EQ(std::vector<uint32_t>(indices.Data(), indices.Data() + indices.Len()),
            (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

  const gls::VBO* vbo = geom.VBO(gls::VertexPosition);
  ASSERT_NE(vbo, nullptr);
  EXPECT_EQ(vbo, geom.VBO(gls::VertexTexcoord));
  // The stride of 20 bytes holds 3 position floats and 2 texcoord floats; the texcoords start
  // after the 12 position bytes.
  EXPECT_EQ(vbo->StrideSize(), 20u);
  ASSERT_EQ(vbo->Attributes().size(), 2u);
  EXPECT_EQ(vbo->Attributes()[0].Type, gls::VertexPosition);
  EXPECT_EQ(vbo->Attributes()[0].ByteOffset, 0u);
  EXPECT_EQ(vbo->Attributes()[1].Type, gls::VertexTexcoord);
  EXPECT_EQ(vbo->Attributes()[1].ByteOffset, 12u);
  EXPECT_EQ(geom.Items(), 4u);

  std::vector<math32::Vector3> corners;
  // Returning false lets the read go on over all four vertices.
  geom.ReadVertices([&](const math32::Vector3& v) {
    corners.push_back(v);
    return false;
  });
  // Half of the width 2.45 and of the height 0.15, since the quad is centred on the origin.
  const float w = 1.225f, h = 0.075f;
  const float want[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
  ASSERT_EQ(corners.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(corners[i].X, want[i][0]) << i;
    EXPECT_FLOAT_EQ(corners[i].Y, want[i][1]) << i;
    EXPECT_EQ(corners[i].Z, 0) << i;
  }
  std::vector<math32::Vector3> uvs;
  vbo->ReadVectors3(gls::VertexTexcoord, [&](const math32::Vector3& v) {
    uvs.push_back(v);
    return false;
  });
  // The third float read after a texcoord is the next vertex's x.
  const float wantUV[3][2] = {{0, 0}, {1, 0}, {1, 1}};
  // Only the first three texcoords are checked, because the third float read for each one belongs
  // to the next vertex.
  ASSERT_GE(uvs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(uvs[i].X, wantUV[i][0]) << i;
    EXPECT_EQ(uvs[i].Y, wantUV[i][1]) << i;
  }
}

math32::Matrix4 Transform(math32::Vector3 position, math32::Vector3 euler, math32::Vector3 scale) {
  math32::Quaternion q;
  q.SetFromEuler(euler);
  math32::Matrix4 m;
  m.Compose(position, q, scale);
  return m;
}

TEST(Sprite, ModelViewFacesTheCamera) {
  // Whatever the parent's and camera's turns, the expected block is the sprite's own scale turned
  // by its own Z angle in the view plane. With z = 0.5 and scale 2, the rows are (2c, -2s, 0),
  // (2s, 2c, 0) and (0, 0, 2).
  const float z = 0.5f, c = std::cos(z), s = std::sin(z);
  const math32::Matrix4 tiltedCamera = Transform({0, 0, -4}, {0.3f, 0, 0}, {1, 1, 1});
  const struct {
    const char* label;
    math32::Matrix4 view, world;
    math32::Vector3 ownScale;
    float ownZ;
    std::array<float, 9> upper;  // the 3 × 3 block the sprite is drawn with, row by row
  } cases[] = {
      {"turned parent, own Z angle and scale",
       tiltedCamera,
       Transform({1, 2, 3}, {0, 0.7f, 0.2f}, {2, 2, 2}),
       {2, 2, 2},
       z,
       {2 * c, -2 * s, 0, 2 * s, 2 * c, 0, 0, 0, 2}},
      // The decomposed mirror lands on X and the half turn about Y adds a second one.
      {"own scale X mirrored", {}, Transform({0, 0, -2}, {}, {-1, 1, 1}), {-1, 1, 1}, 0, {1, 0, 0, 0, 1, 0, 0, 0, -1}},
      // The half turn about X with the mirror on X: a half turn in the view plane.
      {"own scale Y mirrored",
       {},
       Transform({0, 0, -2}, {}, {1, -1, 1}),
       {1, -1, 1},
       0,
       {-1, 0, 0, 0, -1, 0, 0, 0, -1}},
      {"scaled to nothing",
       tiltedCamera,
       Transform({1, 2, 3}, {0, 0.7f, 0}, {0, 0, 0}),
       {0, 0, 0},
       z,
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.label);
    const math32::Matrix4 m = SpriteModelView(t.view, t.world, t.ownScale, t.ownZ);
    math32::Matrix4 mv;
    mv.MultiplyMatrices(t.view, t.world);
    for (int row = 0; row < 3; ++row) {
      // m[4 * col + row] reads the stored order column by column; the translation must equal that
      // of view times world.
      for (int col = 0; col < 3; ++col) EXPECT_NEAR(m[4 * col + row], t.upper[3 * row + col], 1e-5) << row << col;
      EXPECT_NEAR(m[12 + row], mv[12 + row], 1e-5) << "translation " << row;
    }
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[7], 0);
    EXPECT_EQ(m[11], 0);
    EXPECT_EQ(m[15], 1);
  }
}

TEST(Skybox, ModelViewKeepsAllButTheTranslation) {
  math32::Matrix4 mv = Transform({4, -5, 6}, {0.1f, 0.2f, 0.3f}, {2, 3, 4});
  // Only elements 12 to 14 may change, so even a non-transform value in element 15 must survive.
  mv[15] = 0.5f;  // not a transform's, but kept as it is
  const math32::Matrix4 got = SkyboxModelView(mv);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], (i >= 12 && i <= 14) ? 0 : mv[i]) << i;
}

TEST(NewEmbedSkybox, OneUnlitBackSidedUnitPerFaceInFaceOrder) {
  const FaceStore faces;
  auto sky = NewEmbedSkybox(faces.Store(), kSkyPrefix, "jpg", "px", "nx", "py", "ny", "pz", "nz");
  ASSERT_TRUE(sky.ok()) << sky.error().message;
  const Skybox& box = **sky;
  // A skybox is not cullable and draws at order 100, after graphics left at the default 0.
  EXPECT_FALSE(box.Cullable());
  EXPECT_TRUE(box.Renderable());
  EXPECT_EQ(box.RenderOrder(), 100);
  ASSERT_EQ(box.Materials().size(), 6u);
  for (int64_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const GraphicMaterial& unit = box.Materials()[i];
    // Face i is drawn by cube group i, which covers indices 6i to 6i + 5.
    EXPECT_EQ(unit.Start(), 6 * i);
    EXPECT_EQ(unit.Count(), 6);
    EXPECT_EQ(&unit.IGraphic(), &box);
    // Each face has an unlit, opaque Standard material holding one texture.
    const material::Material& mat = unit.IMaterial().GetMaterial();
    EXPECT_EQ(mat.Shader(), "standard");
    EXPECT_EQ(mat.UseLights(), material::UseLightNone);
    EXPECT_FALSE(mat.Transparent());
    EXPECT_EQ(mat.TextureCount(), 1);
    EXPECT_NE(dynamic_cast<const material::Standard*>(&mat), nullptr);
  }
}

TEST(NewEmbedSkybox, LoadsTheDemosFaces) {
  auto sky = NewEmbedSkybox(skyboxfaces::Store(), "data/skybox/dark-s_", "jpg", "px", "nx", "py", "ny", "pz", "nz");
  ASSERT_TRUE(sky.ok()) << sky.error().message;
  EXPECT_EQ((*sky)->Materials().size(), 6u);
}

TEST(NewEmbedSkybox, ReturnsTheFirstFailingFacesErrorUnchanged) {
  const Bytes notAnImage = {'n', 'o', 'p', 'e'};
  for (std::size_t first = 0; first < 6; ++first) {
    for (bool missing : {true, false}) {
      SCOPED_TRACE(testing::Message() << "face " << first << (missing ? " missing" : " undecodable"));
      // Later faces fail the other way, so an error of theirs would show.
      auto files = FaceStore::SolidFaces();
      for (std::size_t i = first; i < 6; ++i) {
        // For face `first` this is `missing`, and for later faces it flips. Example: with first =
        // 2 and missing, face 2 is absent, faces 3 to 5 hold undecodable bytes, and faces 0 and 1
        // stay solid.
        const bool absent = (i == first) == missing;
        files[i] = absent ? std::nullopt : std::optional<Bytes>(notAnImage);
      }
      const FaceStore faces(files);
      const embed::Store store = faces.Store();
      auto sky = NewEmbedSkybox(store, kSkyPrefix, "jpg", "px", "nx", "py", "ny", "pz", "nz");
      ASSERT_FALSE(sky.ok());
      // The expected message is the one that loading that face alone gives, so NewEmbedSkybox must
      // pass the error on without wrapping it.
      auto want = texture::NewTexture2DFromEmbedImage(FaceFile(first), store);
      ASSERT_FALSE(want.ok());
      EXPECT_EQ(sky.error().message, want.error().message);
    }
  }
}

}  // namespace
}  // namespace graphic
