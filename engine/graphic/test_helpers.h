// Geometry and skybox faces for the module's tests: a store of small
// solid-colour JPEGs.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embed/store.h"
#include "geometry/geometry.h"
#include "gls/vbo.h"

// After <cstdio>, which it needs.
#include <jpeglib.h>

namespace graphic {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
};

// An 8 × 8 JPEG of one colour, which JPEG keeps within a step or two.
inline Bytes SolidJpeg(Rgb c) {
  constexpr int kSize = 8;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buf, &size);
  cinfo.image_width = kSize;
  cinfo.image_height = kSize;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row;
  for (int x = 0; x < kSize; ++x) row.insert(row.end(), {c.r, c.g, c.b});
  while (cinfo.next_scanline < kSize) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buf, buf + size);
  std::free(buf);
  return out;
}

// Six vertices without indices; without attributes the buffer counts no vertex.
inline std::shared_ptr<geometry::Geometry> NewTriangleSoup(bool withAttributes) {
  auto geom = geometry::NewGeometry();
  math32::ArrayF32 positions;
  for (int i = 0; i < 6; ++i) positions.Append(i, 0, 0);
  auto vbo = gls::NewVBO(std::move(positions));
  if (withAttributes) vbo->AddAttrib(gls::VertexPosition);
  geom->AddVBO(std::move(vbo));
  return geom;
}

constexpr const char* kSkyPrefix = "data/skybox/dark-s_";
constexpr std::array<const char*, 6> kFaceNames = {"px", "nx", "py", "ny", "pz", "nz"};

// Distinct colours of the faces +X, -X, +Y, -Y, +Z, -Z.
constexpr std::array<Rgb, 6> kFaceColors = {
    {{230, 20, 20}, {20, 230, 20}, {20, 20, 230}, {230, 230, 20}, {230, 20, 230}, {20, 230, 230}}};

inline std::string FaceFile(std::size_t face) { return std::string(kSkyPrefix) + kFaceNames[face] + ".jpg"; }

// The files named as the demo names its faces; the store refers to the
// strings and bytes held here, so it is made last.
struct FaceStore {
  std::vector<std::string> names;
  std::vector<Bytes> contents;

  // Each face's file, with the given bytes; a face without bytes is left out.
  explicit FaceStore(const std::array<std::optional<Bytes>, 6>& faces) {
    for (std::size_t i = 0; i < faces.size(); ++i) {
      if (!faces[i]) continue;
      names.push_back(FaceFile(i));
      contents.push_back(*faces[i]);
    }
  }
  FaceStore() : FaceStore(SolidFaces()) {}

  embed::Store Store() const {
    std::vector<embed::File> files;
    for (std::size_t i = 0; i < names.size(); ++i) files.push_back({names[i], contents[i]});
    return embed::Store(std::move(files));
  }

  static std::array<std::optional<Bytes>, 6> SolidFaces() {
    std::array<std::optional<Bytes>, 6> faces;
    for (std::size_t i = 0; i < faces.size(); ++i) faces[i] = SolidJpeg(kFaceColors[i]);
    return faces;
  }
};

}  // namespace graphic
