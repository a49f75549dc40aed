// The engine's built-in GLSL library: include chunks, shader sources and
// program descriptions, by name. The tables are made on first use, so other
// modules may add their sources and programs at any time before the shader
// manager copies them.
#pragma once

#include <string>
#include <vector>

namespace shaders {

// The sources of one program's stages; an empty Geometry means no geometry stage.
struct ProgramInfo {
  std::string Vertex;
  std::string Fragment;
  std::string Geometry;
};

// Names are listed in no particular order.
std::vector<std::string> Includes();
// Empty when there is no such chunk.
std::string IncludeSource(const std::string& name);

std::vector<std::string> Shaders();
// Empty when there is no such source.
std::string ShaderSource(const std::string& name);

std::vector<std::string> Programs();
// All fields empty when there is no such program.
ProgramInfo GetProgramInfo(const std::string& name);

// Adds or replaces a source.
void AddShader(const std::string& name, const std::string& source);
// Adds or replaces a program without a geometry stage. Both sources must be
// in the table with some text, or the program aborts ("Invalid vertex shader
// name", "Invalid fragment shader name").
void AddProgram(const std::string& name, const std::string& vertex, const std::string& fragment);

}  // namespace shaders
