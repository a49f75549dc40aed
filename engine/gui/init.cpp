/*
 * Sets up the GUI module: constant name tables, the module logger, the chart shader pair and
 * program, and a default style created by Init. Init forces each table and the logger into being,
 * registers the shaders and creates the style last. The style's presence is its guard, so a second
 * call returns at once. DefaultStyle aborts until Init has run.
 */
#include "gui/init.h"

#include <memory>

#include "renderer/shaders/sources.h"
#include "util/logger/logger.h"
#include "util/panic.h"

namespace gui {

namespace {

// Flat colour with no camera: the model matrix maps straight to clip space.
constexpr const char* kChartVertex = R"(
#include <attributes>

// Model uniforms
uniform mat4 ModelMatrix;
uniform vec3 MatColor;

// Outputs for the fragment shader
out vec3 Color;

void main() {
    Color = MatColor;
    gl_Position = ModelMatrix * vec4(VertexPosition, 1.0);
}
)";

// Bounds: x, y, width, height in framebuffer pixels, y measured upwards as
// GL does, the rectangle extending downwards from y.
constexpr const char* kChartFragment = R"(
precision highp float;

in vec3 Color;
out vec4 FragColor;

uniform vec4 Bounds;

void main() {
    if (gl_FragCoord.x < Bounds.x || gl_FragCoord.x > Bounds.x + Bounds.z) {
        discard;
    }
    if (gl_FragCoord.y > Bounds.y || gl_FragCoord.y < Bounds.y - Bounds.w) {
        discard;
    }
    FragColor = vec4(Color, 1.0);
}
)";

// Null until Init assigns it; the function-local static is built on first use.
std::unique_ptr<Style>& defaultStyle() {
  static std::unique_ptr<Style> style;
  return style;
}

}  // namespace

const std::unordered_map<std::string, Align>& alignHorizontalNames() {
  // "center" maps to 7 in both this table and the vertical one.
  static const std::unordered_map<std::string, Align> names{
      {"none", 0}, {"left", 1}, {"right", 2}, {"width", 3}, {"center", 7}};
  return names;
}

const std::unordered_map<std::string, Align>& alignVerticalNames() {
  static const std::unordered_map<std::string, Align> names{
      {"none", 0}, {"top", 4}, {"bottom", 5}, {"height", 6}, {"center", 7}};
  return names;
}

const std::unordered_map<std::string, int>& edgeNames() {
  static const std::unordered_map<std::string, int> names{
      {"top", 1}, {"right", 2}, {"bottom", 3}, {"left", 4}, {"center", 5}};
  return names;
}

const std::unordered_map<window::ModifierKey, std::string>& modifierKeyNames() {
  // Keys are the single bits 1, 2 and 4.
  static const std::unordered_map<window::ModifierKey, std::string> names{{1, "Shift"}, {2, "Ctrl"}, {4, "Alt"}};
  return names;
}

const std::unordered_map<std::string, TableSortType>& tableSortTypeNames() {
  static const std::unordered_map<std::string, TableSortType> names{{"none", 0}, {"string", 1}, {"number", 2}};
  return names;
}

logger::Logger& Log() {
  // Built once, on the first call, as a child of the root logger.
  static logger::Logger* const log = logger::Logger::New("GUI", &logger::Root());
  return *log;
}

void RegisterShaders() {
  // The program refers to the two shaders by these names.
  shaders::AddShader("shaderChartVertex", kChartVertex);
  shaders::AddShader("shaderChartFrag", kChartFragment);
  shaders::AddProgram("shaderChart", "shaderChartVertex", "shaderChartFrag");
}

void Init() {
  if (defaultStyle()) return;
  alignHorizontalNames();
  alignVerticalNames();
  edgeNames();
  modifierKeyNames();
  tableSortTypeNames();
  Log();
  RegisterShaders();
  // Set last, so the guard passes only after every earlier step has run.
  defaultStyle() = NewDarkStyle();
}

Style& DefaultStyle() {
  if (!defaultStyle()) util::Panic("gui: Init() has not run");
  return *defaultStyle();
}

}  // namespace gui
