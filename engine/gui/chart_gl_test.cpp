// The chart shaders compile and link on a real GL through the shader manager.
#include <gtest/gtest.h>

#include "gls/gls.h"
#include "gls/test_helpers.h"
#include "gui/init.h"
#include "renderer/shaman.h"
#include "testsupport/gltest.h"

namespace gui {
namespace {

TEST(ChartProgramTest, ReachesTheShaderManagerAndLinks) {
  testsupport::GLContext();
  RegisterShaders();  // before the manager copies the library
  std::unique_ptr<gls::GLS> gs = gls::NewGLS();
  ASSERT_NE(gs, nullptr);
  renderer::Shaman sm;  // after gs: its programs go first
  sm.Init(*gs);
  ASSERT_TRUE(sm.AddDefaultShaders().ok());
  renderer::ShaderSpecs specs;
  specs.Name = "shaderChart";
  const auto program = sm.GenProgram(specs);
  ASSERT_TRUE(program.ok()) << program.error().message;
}

}  // namespace
}  // namespace gui
