// Helpers for the module's GL tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "gls/test_helpers.h"
#include "material/material.h"
#include "renderer/shaman.h"

namespace renderer {

struct Counts {
  int amb = 0;
  int dir = 0;
  int point = 0;
  int spot = 0;
  int textures = 0;
};

// Specs for a program lit by every light kind.
inline ShaderSpecs SpecsFor(const char* name, Counts c, gls::ShaderDefines defines = {}) {
  ShaderSpecs s;
  s.Name = name;
  s.UseLights = material::UseLightAll;
  s.AmbientLightsMax = c.amb;
  s.DirLightsMax = c.dir;
  s.PointLightsMax = c.point;
  s.SpotLightsMax = c.spot;
  s.MatTexturesMax = c.textures;
  s.Defines = std::move(defines);
  return s;
}

// A manager holding the built-in library, on a state object of its own.
class ShamanOnMesa : public ::testing::Test {
 protected:
  void SetUp() override {
    gs = gls::NewGLS();
    ASSERT_NE(gs, nullptr);
    sm.Init(*gs);
    ASSERT_TRUE(sm.AddDefaultShaders().ok());
  }

  std::unique_ptr<gls::GLS> gs;
  Shaman sm;  // after gs: its programs go first
};

}  // namespace renderer
