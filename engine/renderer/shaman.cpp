/*
 * Generates GL programs from registered sources and caches them, adding one whenever no earlier
 * program serves a request. SetProgram zeroes unused light counts and reuses the current program
 * or a cached one whose specs serve the request. Otherwise it calls GenProgram, which builds every
 * stage's text through preprocess before asking the GL state for a program. Preprocessing heads a
 * stage with a version line and ordered defines, then expands include directives recursively from
 * includes_. GL calls need Init first; failures found while building texts need none.
 */
#include "renderer/shaman.h"

#include <algorithm>
#include <charconv>
#include <regex>
#include <string_view>
#include <utility>

#include "renderer/lightkinds.h"

namespace renderer {
namespace {

// The defines every generated stage carries, in the order they are written.
struct CountDefine {
  const char* name;
  int64_t ShaderSpecs::*count;
};

constexpr CountDefine kCountDefines[] = {
    {"AMB_LIGHTS", &ShaderSpecs::AmbientLightsMax}, {"DIR_LIGHTS", &ShaderSpecs::DirLightsMax},
    {"POINT_LIGHTS", &ShaderSpecs::PointLightsMax}, {"SPOT_LIGHTS", &ShaderSpecs::SpotLightsMax},
    {"MAT_TEXTURES", &ShaderSpecs::MatTexturesMax},
};

struct Stage {
  GLenum type;
  const char* label;
  std::string shaders::ProgramInfo::*source;
  bool optional;  // an empty source name leaves the stage out
};

constexpr Stage kStages[] = {
    {GL_VERTEX_SHADER, "Vertex", &shaders::ProgramInfo::Vertex, false},
    {GL_FRAGMENT_SHADER, "Fragment", &shaders::ProgramInfo::Fragment, false},
    {GL_GEOMETRY_SHADER, "Geometry", &shaders::ProgramInfo::Geometry, true},
};

constexpr const char* kVersion = "330 core";

// "." stops at a line break while "\s" crosses it: the white space after a
// directive, line breaks included, belongs to the match.
const std::regex& includeDirective() {
  // Group 1 is the name up to the line's last ">", group 2 the repeat define up to the line's last
  // "]". The empty alternative makes the bracket optional, and with no space after include there
  // is no match.
  static const std::regex directive(R"(#include\s+<(.*)>\s*(?:\[(.*)]|))");
  return directive;
}

// Replaces from left to right, never inside text already put in.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// An optional sign and decimal digits, nothing else.
std::optional<int64_t> parseDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  // The sign is stripped by hand because std::from_chars rejects a leading "+"; the digit check
  // then rejects a second sign, as in "+-3".
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Out-of-range values such as 99999999999999999999 and trailing text such as "3 " or "3x" fail
  // here.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return negative ? -magnitude : magnitude;
}

std::string repeated(const std::string& piece, int64_t count) {
  // A count of zero or less keeps one copy with {i} left as written.
  if (count <= 0) return piece;
  std::string copies;
  for (int64_t k = 0; k < count; ++k) {
    std::string copy = piece;
    // Count 3 on "\nr{i};" gives "\nr0;\nr1;\nr2;".
    replaceAll(copy, "{i}", std::to_string(k));
    copies += copy;
  }
  return copies;
}

std::size_t defineCount(const std::optional<gls::ShaderDefines>& defines) { return defines ? defines->size() : 0; }

}  // namespace

logger::Logger& Log() {
  static logger::Logger* log = logger::Logger::New("RENDERER", &logger::Root());
  return *log;
}

bool ShaderSpecs::equals(const ShaderSpecs& other) const {
  if (Name != other.Name) return false;
  // Only the request's flag counts: a unique request of the right name is served by any program of
  // that name, whatever its counts or defines.
  if (other.ShaderUnique) return true;
  if (AmbientLightsMax != other.AmbientLightsMax || DirLightsMax != other.DirLightsMax ||
      PointLightsMax != other.PointLightsMax || SpotLightsMax != other.SpotLightsMax ||
      MatTexturesMax != other.MatTexturesMax) {
    return false;
  }
  if (defineCount(Defines) != defineCount(other.Defines)) return false;
  // The define counts are equal here, so either both are empty (absent or empty) or both hold
  // defines and are compared in full.
  return !Defines || Defines->empty() || Defines->Equals(*other.Defines);
}

// Empties the three registries; generated programs, the failure list and the current selection
// stay as they were.
void Shaman::Init(gls::GLS& gs) {
  gs_ = &gs;
  includes_.clear();
  shadersm_.clear();
  proginfo_.clear();
}

void Shaman::AddChunk(const std::string& name, const std::string& source) { includes_[name] = source; }

void Shaman::AddShader(const std::string& name, const std::string& source) { shadersm_[name] = source; }

void Shaman::AddProgram(const std::string& name, const std::string& vertex, const std::string& fragment) {
  proginfo_[name] = shaders::ProgramInfo{vertex, fragment, ""};
}

util::Status Shaman::AddDefaultShaders() {
  for (const std::string& name : shaders::Includes()) AddChunk(name, shaders::IncludeSource(name));
  for (const std::string& name : shaders::Shaders()) AddShader(name, shaders::ShaderSource(name));
  // Copied whole rather than through AddProgram, so a library entry's Geometry name is kept.
  for (const std::string& name : shaders::Programs()) proginfo_[name] = shaders::GetProgramInfo(name);
  return {};
}

util::Result<bool> Shaman::SetProgram(const ShaderSpecs& specs) {
  ShaderSpecs s = specs;
  for (const LightKind& kind : kLightKinds) {
    // Counts for light kinds the material does not use are zeroed first, so requests that differ
    // only there share one program.
    if ((s.UseLights & kind.bit) == 0) s.*kind.max = 0;
  }

  // specs_ serves the request: reuse the current program, rebinding it only when the GL state
  // shows another one bound.
  if (current_ != nullptr && specs_.equals(s)) {
    // Another pass may have made its own program current since.
    if (gs_->Prog() == current_) return false;
    gs_->UseProgram(*current_);
    return true;
  }
  // The first match in generation order wins; for a unique request that is the oldest program of
  // the name.
  for (ProgSpecs& entry : programs_) {
    if (entry.specs.equals(s)) {
      select(*entry.program, std::move(s));
      return true;
    }
  }

  auto program = GenProgram(s);
  if (!program.ok()) {
    reportFailure(s, program.error());
    return program.error();
  }
  Log().Debug("Created new shader:%s", s.Name.c_str());
  programs_.push_back({std::move(program).value(), s});
  select(*programs_.back().program, std::move(s));
  return true;
}

// The frame goes on without the program's objects and asks again next
// time; one line per program says why.
void Shaman::reportFailure(const ShaderSpecs& specs, const util::Error& error) {
  const auto same = [&](const ShaderSpecs& failed) { return failed.equals(specs); };
  if (std::any_of(failed_.begin(), failed_.end(), same)) return;
  failed_.push_back(specs);
  Log().Error("Can't make program %s: %s", specs.Name.c_str(), error.message.c_str());
}

void Shaman::select(gls::Program& program, ShaderSpecs specs) {
  gs_->UseProgram(program);
  specs_ = std::move(specs);
  // Points at the object owned by the unique_ptr, which stays put when programs_ grows.
  current_ = &program;
}

util::Result<std::unique_ptr<gls::Program>> Shaman::GenProgram(const ShaderSpecs& specs) {
  const auto info = proginfo_.find(specs.Name);
  if (info == proginfo_.end()) return util::Errorf("Program:%s not found", specs.Name.c_str());

  gls::ShaderDefines defines;
  // The extra defines are added after the five counts, so the GL test sees a DIR_LIGHTS define's 7
  // in place of the count.
  for (const CountDefine& d : kCountDefines) defines[d.name] = std::to_string(specs.*d.count);
  if (specs.Defines) defines.Add(*specs.Defines);

  // Every stage's text is made before GL sees any of them.
  std::vector<std::pair<GLenum, std::string>> texts;
  for (const Stage& stage : kStages) {
    const std::string& name = info->second.*stage.source;
    // Only the geometry stage may be left out by an empty name; an empty vertex or fragment name
    // is looked up and fails as not found.
    if (stage.optional && name.empty()) continue;
    const auto source = shadersm_.find(name);
    if (source == shadersm_.end()) return util::Errorf("%s shader:%s not found", stage.label, name.c_str());
    auto text = preprocess(source->second, &defines);
    if (!text.ok()) return text.error();
    texts.emplace_back(stage.type, std::move(text).value());
  }

  auto program = gs_->NewProgram();
  // Build errors then carry the numbered stage text, as the GL tests expect.
  program->ShowSource = true;
  for (const auto& [type, text] : texts) program->AddShader(type, text);
  if (auto built = program->Build(); !built.ok()) return built.error();
  return program;
}

// The count defines come first in their fixed order, the others by name, so
// that equal defines always give the same text.
util::Result<std::string> Shaman::preprocess(const std::string& source, const gls::ShaderDefines* defines) const {
  if (defines == nullptr) return processIncludes(source, defines);

  std::vector<std::pair<std::string, std::string>> lines(defines->begin(), defines->end());
  const auto rank = [](const std::string& name) {
    const auto it = std::find_if(std::begin(kCountDefines), std::end(kCountDefines),
                                 [&](const CountDefine& d) { return name == d.name; });
    return it - std::begin(kCountDefines);
  };
  std::sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) {
    // Example: BLINN and ZED both rank 5 and sort by name after AMB_LIGHTS, SPOT_LIGHTS and
    // MAT_TEXTURES, in that order.
    return std::make_pair(rank(a.first), a.first) < std::make_pair(rank(b.first), b.first);
  });

  std::string text = util::Sprintf("#version %s\n", kVersion);
  for (const auto& [name, value] : lines) text += util::Sprintf("#define %s %s\n", name.c_str(), value.c_str());
  return processIncludes(text + source, defines);
}

util::Result<std::string> Shaman::processIncludes(const std::string& text, const gls::ShaderDefines* defines) const {
  std::vector<std::string> open;
  return expandIncludes(text, defines, open);
}

// Directives are found in the text as given, then replaced one after the
// other; every copy of a directive's text goes at its first turn.
util::Result<std::string> Shaman::expandIncludes(const std::string& text, const gls::ShaderDefines* defines,
                                                 std::vector<std::string>& open) const {
  struct Directive {
    std::string whole, name, repeat;
  };
  std::vector<Directive> found;
  for (std::sregex_iterator it(text.begin(), text.end(), includeDirective()), end;
       it != end && found.size() < kMaxIncludes; ++it) {
    found.push_back({(*it)[0].str(), (*it)[1].str(), (*it)[2].str()});
  }
  if (found.empty()) return text;

  std::string result = text;
  for (const Directive& d : found) {
    auto replacement = includeReplacement(d.name, d.repeat, defines, open);
    if (!replacement.ok()) return replacement.error();
    // In "#include <a>\nX\n#include <a>\nY" the first pass replaces both copies, giving
    // "\nA\nX\n\nA\nY".
    replaceAll(result, d.whole, *replacement);
  }
  return result;
}

// `open` holds the chunks being expanded, outermost first.
util::Result<std::string> Shaman::includeReplacement(const std::string& name, const std::string& repeat,
                                                     const gls::ShaderDefines* defines,
                                                     std::vector<std::string>& open) const {
  const auto chunk = includes_.find(name);
  // A chunk registered with empty text is reported the same as an unknown one.
  if (chunk == includes_.end() || chunk->second.empty()) return util::Errorf("Include:[%s] not found", name.c_str());
  // A name already on the stack is a cycle; for ping and pong including each other, ping is the
  // name reported.
  if (std::find(open.begin(), open.end(), name) != open.end()) {
    return util::Errorf("Include:[%s] includes itself", name.c_str());
  }
  // With 32 names open a 33rd level fails: a chain c0 to c31 expands, while c0 to c32 fails at
  // c32.
  if (open.size() >= kMaxIncludeDepth) return util::Errorf("Include:[%s] nested too deeply", name.c_str());

  open.push_back(name);
  auto expanded = expandIncludes(chunk->second, defines, open);
  open.pop_back();
  if (!expanded.ok()) return expanded.error();
  // Each expansion starts on a new line, so "x #include <nested>" gives "x \nN1..." rather than
  // joining the preceding text.
  const std::string piece = "\n" + *expanded;
  if (repeat.empty()) return piece;

  // A count that is not defined leaves the directive out.
  if (defines == nullptr) return std::string();
  const auto define = defines->find(repeat);
  if (define == defines->end()) return std::string();
  const auto count = parseDecimal(define->second);
  if (!count) return util::Errorf("Include:[%s] invalid repeat count:%s", name.c_str(), define->second.c_str());
  return repeated(piece, *count);
}

}  // namespace renderer
