/*
 * Keeps the process-wide shader library: three name-keyed tables of include chunks, shader sources
 * and program descriptions. The tables are filled with the built-in entries when first touched,
 * and AddShader and AddProgram extend them. Lookups return an empty value for unknown names rather
 * than failing. AddProgram accepts only stage names whose source is present with non-empty text.
 */
#include "renderer/shaders/sources.h"

#include <unordered_map>

#include "renderer/shaders/glsl.h"
#include "util/panic.h"

namespace shaders {
namespace {

// A built-in program's name and the source names of its two stages; there is no geometry stage.
struct BuiltinProgram {
  const char* name;
  const char* vertex;
  const char* fragment;
};

constexpr BuiltinProgram kPrograms[] = {
    {"basic", "basic_vertex", "basic_fragment"},          {"panel", "panel_vertex", "panel_fragment"},
    {"physical", "physical_vertex", "physical_fragment"}, {"point", "point_vertex", "point_fragment"},
    {"standard", "standard_vertex", "standard_fragment"},
};

struct Tables {
  std::unordered_map<std::string, std::string> chunks;
  std::unordered_map<std::string, std::string> sources;
  std::unordered_map<std::string, ProgramInfo> programs;
};

// Made on first use: whoever adds to the library first, at whatever point of
// start-up, finds the built-in entries already there.
Tables& tables() {
  static Tables t = [] {
    Tables built;
    for (const NamedText& chunk : BuiltinChunks()) built.chunks.emplace(chunk.name, chunk.text);
    for (const NamedText& source : BuiltinSources()) built.sources.emplace(source.name, source.text);
    // Geometry is left empty, so GenProgram builds these with vertex and fragment stages only.
    for (const BuiltinProgram& p : kPrograms) built.programs[p.name] = ProgramInfo{p.vertex, p.fragment, ""};
    return built;
  }();
  return t;
}

template <typename Map>
std::vector<std::string> names(const Map& map) {
  std::vector<std::string> list;
  list.reserve(map.size());
  for (const auto& entry : map) list.push_back(entry.first);
  return list;
}

template <typename Map>
typename Map::mapped_type lookup(const Map& map, const std::string& name) {
  const auto it = map.find(name);
  // A missing name yields a value-initialized entry: an empty string, or a ProgramInfo with three
  // empty fields.
  return it == map.end() ? typename Map::mapped_type{} : it->second;
}

// A source that is registered but empty counts as absent, the same as an unknown name.
bool hasSource(const std::string& name) { return !lookup(tables().sources, name).empty(); }

}  // namespace

std::vector<std::string> Includes() { return names(tables().chunks); }
std::string IncludeSource(const std::string& name) { return lookup(tables().chunks, name); }

std::vector<std::string> Shaders() { return names(tables().sources); }
std::string ShaderSource(const std::string& name) { return lookup(tables().sources, name); }

std::vector<std::string> Programs() { return names(tables().programs); }
ProgramInfo GetProgramInfo(const std::string& name) { return lookup(tables().programs, name); }

void AddShader(const std::string& name, const std::string& source) { tables().sources[name] = source; }

void AddProgram(const std::string& name, const std::string& vertex, const std::string& fragment) {
  // The vertex name is checked first, so when both are bad only the vertex message is given.
  if (!hasSource(vertex)) util::Panic("Invalid vertex shader name");
  if (!hasSource(fragment)) util::Panic("Invalid fragment shader name");
  tables().programs[name] = ProgramInfo{vertex, fragment, ""};
}

}  // namespace shaders
