// Start-up benchmark: runs the demo as a child process several times and
// prints, as medians, when each phase of its start-up ended (milliseconds
// after the process was started): window and GL context, GL entry points,
// audio device, each image decode, scene built, the first frame's program
// builds and texture uploads, and the first frame on screen; then the peak
// resident memory at four points up to the first frame of scene 12, where
// the child ends. Each run is made with OpenAL's default driver list and
// with its null driver; given the program of another build, the runs of
// both alternate and the table shows them side by side.
//
// The phases are observed from outside the engine: the program is linked
// with --wrap=<symbol> for every __wrap_<symbol> defined below, and each
// wrapper notes the time around the real call. After the first frame the
// child's clock steps a fixed time per frame, so that the scenes up to 12
// are played quickly.
//
//   startup_bench [--runs N] [--step SECONDS] [--baseline OTHER_STARTUP_BENCH]
//   taskset -c 0,1 startup_bench      (two cores)
//   startup_bench --help
// A command line it cannot read wholly ends it with status 2; a run that
// fails and standard output that cannot be written (closed, or a full
// device) end it with status 1 and a line saying which.
#define GLFW_INCLUDE_NONE
#include <AL/alc.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/bench.h"
#include "demo.h"
#include "gls/gls.h"
#include "gls/program.h"
#include "image/decode.h"
#include "platform/platform.h"
#include "timeline.h"

namespace {

using BenchClock = std::chrono::steady_clock;  // CLOCK_MONOTONIC: the same in parent and child

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(BenchClock::now().time_since_epoch()).count();
}

// ---- The child: the demo with its start-up observed ----

struct Span {
  std::string kind;
  std::string label;
  int64_t begin;
  int64_t end;
  int frame;  // frames swapped before it began
};

struct Recorder {
  std::mutex mu;
  bool active = false;
  std::thread::id mainThread;
  int64_t spawn = 0;  // the parent's clock just before it started this process
  int framesSwapped = 0;
  std::vector<Span> spans;

  // Prints the spans for the parent, times relative to `spawn`; what they
  // leave in the buffer is flushed as the child ends.
  void Report() {
    std::lock_guard lock(mu);
    std::fflush(stdout);
    for (const Span& s : spans) {
      std::printf("@ %s %lld %lld %d %s\n", s.kind.c_str(), static_cast<long long>(s.begin - spawn),
                  static_cast<long long>(s.end - spawn), s.frame, s.label.empty() ? "-" : s.label.c_str());
    }
  }

  // Counts a frame swapped on the main thread while decodes on worker
  // threads note the count in their spans; returns the count.
  int FrameSwapped() {
    std::lock_guard lock(mu);
    return ++framesSwapped;
  }

  void Add(std::string kind, std::string label, int64_t begin, int64_t end) {
    if (!active) return;
    std::lock_guard lock(mu);
    spans.push_back({std::move(kind), std::move(label), begin, end, framesSwapped});
  }
};

Recorder& Rec() {
  static Recorder r;
  return r;
}

// Times one call of `call` under `kind` and `label`.
template <typename F>
auto Timed(const char* kind, std::string label, F call) {
  const int64_t begin = NowNs();
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    Rec().Add(kind, std::move(label), begin, NowNs());
  } else {
    auto r = call();
    Rec().Add(kind, std::move(label), begin, NowNs());
    return r;
  }
}

// Peak resident set size so far, in KiB, from the kernel's high-water mark.
long PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// The timeline as the demo plays it with the child's clock, to tell which
// scene each frame shows.
struct SceneTracker {
  demo::Timeline timeline{demo::kTimeline, 0};
  demo::Scene shown = -1;  // the scene of the frame being drawn
} tracker;

}  // namespace

// Wrapped entry points: each forwards to the real one (__real_<name>).
extern "C" {
int __real_glfwInit();
GLFWwindow* __real_glfwCreateWindow(int, int, const char*, GLFWmonitor*, GLFWwindow*);
void __real_glfwSwapBuffers(GLFWwindow*);
ALCdevice* __real_alcOpenDevice(const ALCchar*);
ALCboolean __real_alcMakeContextCurrent(ALCcontext*);
// gls::GLS::New(int (*)())
util::Result<std::unique_ptr<gls::GLS>> __real__ZN3gls3GLS3NewEPFivE(int (*)());
// image::Decode(std::span<const uint8_t>, std::string_view)
util::Result<image::RGBA> __real__ZN5image6DecodeESt4spanIKhLm18446744073709551615EESt17basic_string_viewIcSt11char_traitsIcEE(
    std::span<const uint8_t>, std::string_view);
// gls::Program::Build()
util::Status __real__ZN3gls7Program5BuildEv(gls::Program*);
// gls::GLS::TexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, gls::Data)
void __real__ZN3gls3GLS10TexImage2DEjiiiijjNS_4DataE(gls::GLS*, GLenum, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                                     gls::Data);
// gls::GLS::GenerateMipmap(GLenum)
void __real__ZN3gls3GLS14GenerateMipmapEj(gls::GLS*, GLenum);
// app::Application::Run(const app::UpdateFunc&)
void __real__ZN3app11Application3RunERKSt8functionIFvRN8renderer8RendererENSt6chrono8durationIlSt5ratioILl1ELl1000000000EEEEEE(
    app::Application*, const app::UpdateFunc&);

int __wrap_glfwInit() { return Timed("glfwInit", "", [] { return __real_glfwInit(); }); }

GLFWwindow* __wrap_glfwCreateWindow(int w, int h, const char* title, GLFWmonitor* m, GLFWwindow* share) {
  GLFWwindow* window = Timed("window", "", [&] { return __real_glfwCreateWindow(w, h, title, m, share); });
  Rec().Add("rssWindow", std::to_string(PeakRssKiB()), 0, 0);
  return window;
}

void __wrap_glfwSwapBuffers(GLFWwindow* w) {
  Timed("swap", "", [&] { __real_glfwSwapBuffers(w); });
  Recorder& r = Rec();
  if (!r.active) return;
  if (r.FrameSwapped() == 1) r.Add("rss1", std::to_string(PeakRssKiB()), 0, 0);
  if (tracker.shown == 12) {  // every image is on the GPU by now: the run has shown what it measures
    r.Add("rss12", std::to_string(PeakRssKiB()), 0, 0);
    r.Report();
    std::_Exit(bench::EndOutput("startup_bench", 0));
  }
}

ALCdevice* __wrap_alcOpenDevice(const ALCchar* name) {
  return Timed("alcOpenDevice", "", [&] { return __real_alcOpenDevice(name); });
}

ALCboolean __wrap_alcMakeContextCurrent(ALCcontext* c) {
  return Timed("alcCurrent", "", [&] { return __real_alcMakeContextCurrent(c); });
}

util::Result<std::unique_ptr<gls::GLS>> __wrap__ZN3gls3GLS3NewEPFivE(int (*load)()) {
  return Timed("glentry", "", [&] { return __real__ZN3gls3GLS3NewEPFivE(load); });
}

util::Result<image::RGBA> __wrap__ZN5image6DecodeESt4spanIKhLm18446744073709551615EESt17basic_string_viewIcSt11char_traitsIcEE(
    std::span<const uint8_t> bytes, std::string_view name) {
  const char* kind = std::this_thread::get_id() == Rec().mainThread ? "decode" : "decodeWorker";
  return Timed(kind, std::string(name), [&] {
    return __real__ZN5image6DecodeESt4spanIKhLm18446744073709551615EESt17basic_string_viewIcSt11char_traitsIcEE(bytes,
                                                                                                                  name);
  });
}

util::Status __wrap__ZN3gls7Program5BuildEv(gls::Program* p) {
  return Timed("build", "", [&] { return __real__ZN3gls7Program5BuildEv(p); });
}

void __wrap__ZN3gls3GLS10TexImage2DEjiiiijjNS_4DataE(gls::GLS* gs, GLenum target, GLint level, GLint iformat,
                                                     GLsizei width, GLsizei height, GLenum format, GLenum type,
                                                     gls::Data data) {
  Timed("upload", std::to_string(width) + "x" + std::to_string(height), [&] {
    __real__ZN3gls3GLS10TexImage2DEjiiiijjNS_4DataE(gs, target, level, iformat, width, height, format, type, data);
  });
}

void __wrap__ZN3gls3GLS14GenerateMipmapEj(gls::GLS* gs, GLenum target) {
  Timed("mipmap", "", [&] { __real__ZN3gls3GLS14GenerateMipmapEj(gs, target); });
}

// Entered once the scene is built.
void __wrap__ZN3app11Application3RunERKSt8functionIFvRN8renderer8RendererENSt6chrono8durationIlSt5ratioILl1ELl1000000000EEEEEE(
    app::Application* app, const app::UpdateFunc& update) {
  const int64_t entered = NowNs();
  Rec().Add("run", "", entered, entered);
  Rec().Add("rssBuilt", std::to_string(PeakRssKiB()), 0, 0);
  __real__ZN3app11Application3RunERKSt8functionIFvRN8renderer8RendererENSt6chrono8durationIlSt5ratioILl1ELl1000000000EEEEEE(
      app, update);
}
}

namespace {

// The demo's clock: real time for its start and first frame, then `step`
// seconds a frame. It also tells the tracker which scene each frame shows.
std::function<demo::Clock::time_point()> BenchClockFn(double step) {
  const auto stride = std::chrono::duration_cast<demo::Clock::duration>(std::chrono::duration<double>(step));
  return [stride, calls = 0, start = demo::Clock::time_point{}, t = demo::Clock::time_point{},
          previous = 0.0f]() mutable {
    ++calls;
    t = calls <= 2 ? demo::Clock::now() : t + stride;
    if (calls == 1) {  // the demo's start time, read while it builds
      start = t;
      return t;
    }
    // A frame begins: the demo has advanced its timeline with the previous frame's time.
    if (calls > 2) tracker.timeline.Advance(previous);
    previous = static_cast<float>(std::chrono::duration<double>(t - start).count());
    tracker.shown = tracker.timeline.Current().scene;
    return t;
  };
}

int RunChild(int64_t spawn, double step) {
  Recorder& r = Rec();
  r.mainThread = std::this_thread::get_id();
  r.spawn = spawn;
  r.active = true;
  const int64_t entered = NowNs();
  r.Add("main", "", entered, entered);
  demo::Options options;
  options.now = BenchClockFn(step);
  const int code = demo::Main(options);
  std::fprintf(stderr, "the demo ended (%d) before its scene 12\n", code);
  return 1;
}

// ---- The parent: runs the child and prints the medians ----

std::vector<Span> ParseSpans(const std::string& output) {
  std::vector<Span> spans;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("@ ", 0) != 0) continue;
    std::istringstream fields(line.substr(2));
    Span s;
    fields >> s.kind >> s.begin >> s.end >> s.frame >> s.label;
    spans.push_back(std::move(s));
  }
  return spans;
}

double Ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }

// One run's figures by row name: milliseconds after process start, or MiB.
std::map<std::string, double> Figures(const std::vector<Span>& spans) {
  std::map<std::string, double> f;
  int64_t run = -1;
  for (const Span& s : spans) {
    if (s.kind == "run") run = s.begin;
  }
  auto first = [&](const char* kind) -> const Span* {
    for (const Span& s : spans) {
      if (s.kind == kind) return &s;
    }
    return nullptr;
  };
  if (const Span* s = first("main")) f["01 main() entered"] = Ms(s->begin);
  if (const Span* s = first("window")) f["02 window and GL context"] = Ms(s->end);
  if (const Span* s = first("glentry")) f["03 GL entry points"] = Ms(s->end);
  if (const Span* s = first("alcOpenDevice")) {
    f["04 audio device open ended"] = Ms(s->end);
    f["04 audio device open took"] = Ms(s->end - s->begin);
  }
  if (const Span* s = first("alcCurrent")) f["05 audio context current"] = Ms(s->end);
  double before = 0, builds = 0, uploads = 0;
  int nbuilds = 0;
  for (const Span& s : spans) {
    const bool firstFrame = s.frame == 0 && run >= 0 && s.begin >= run;
    if (s.kind == "decode" || s.kind == "decodeWorker") {
      f["06 decode " + s.label + " ended"] = Ms(s.end);
      f["06 decode " + s.label + " took"] = Ms(s.end - s.begin);
      f["06 decodes on worker threads (count)"] += s.kind == "decodeWorker";
    } else if (s.kind == "build" && !firstFrame && s.frame == 0) {
      before += Ms(s.end - s.begin);
    } else if (s.kind == "build" && firstFrame) {
      builds += Ms(s.end - s.begin);
      ++nbuilds;
    } else if ((s.kind == "upload" || s.kind == "mipmap") && firstFrame) {
      uploads += Ms(s.end - s.begin);
    }
  }
  f["07 program builds before the first frame took"] = before;
  if (run >= 0) f["08 scene built"] = Ms(run);
  f["09 first frame: program builds took"] = builds;
  f["09 first frame: programs built (count)"] = nbuilds;
  f["10 first frame: texture uploads and mipmaps took"] = uploads;
  if (const Span* s = first("swap")) f["11 first frame on screen"] = Ms(s->end);
  for (const auto& [kind, row] : {std::pair{"rssWindow", "12 peak RSS after the window's creation (MiB)"},
                                  std::pair{"rssBuilt", "13 peak RSS once the scene is built (MiB)"},
                                  std::pair{"rss1", "14 peak RSS after the first frame (MiB)"},
                                  std::pair{"rss12", "15 peak RSS after the first scene-12 frame (MiB)"}}) {
    if (const Span* s = first(kind)) f[row] = std::strtod(s->label.c_str(), nullptr) / 1024;
  }
  return f;
}

// One column of the table: a program run with one OpenAL driver setting.
struct Column {
  std::string title;
  std::string command;  // run with " --child <spawn> <step>" appended
  std::map<std::string, std::vector<double>> samples;
};

// The baseline's columns first, when there is one.
std::vector<Column> Columns(const std::string& self, const std::string& baseline) {
  const struct {
    const char* title;
    const char* env;
  } drivers[] = {{"default", "env -u ALSOFT_DRIVERS"}, {"null", "env ALSOFT_DRIVERS=null"}};
  const struct {
    const std::string& program;
    const char* who;
  } programs[] = {{baseline, "baseline, "}, {self, "this, "}};
  std::vector<Column> columns;
  for (const auto& p : programs) {
    if (p.program.empty()) continue;
    for (const auto& d : drivers) {
      const std::string who = baseline.empty() ? "" : p.who;
      columns.push_back({who + d.title, "exec " + std::string(d.env) + " " + bench::ShellQuoted(p.program), {}});
    }
  }
  return columns;
}

// "<median>" or "<median ended> (<median took>)" for the row, "-" when a run lacks it.
std::string Cell(const Column& c, const std::string& row, size_t runs) {
  auto median = [&](const std::string& name, double* out) {
    const auto it = c.samples.find(name);
    if (it == c.samples.end() || it->second.size() != runs) return false;
    *out = bench::Median(it->second);
    return true;
  };
  double v = 0, took = 0;
  if (!median(row, &v)) return "-";
  if (row.ends_with(" ended") && median(row.substr(0, row.size() - 5) + "took", &took)) {
    return util::Sprintf("%.0f (%.0f)", v, took);
  }
  return util::Sprintf("%.1f", v);
}

int RunParent(const std::string& self, const std::string& baseline, int runs, double step) {
  std::vector<Column> columns = Columns(self, baseline);
  for (int i = 0; i < runs; ++i) {
    for (Column& c : columns) {  // alternating, so that changes of the machine's load hit every column
      const int64_t spawn = NowNs();
      const bench::CommandRun r = bench::RunCommand(
          util::Sprintf("%s --child %lld %g 2>&1", c.command.c_str(), static_cast<long long>(spawn), step));
      if (!r.ended) {
        std::fprintf(stderr, "run %d (%s) failed: %s\n%s\n", i + 1, c.title.c_str(), r.ended.error().message.c_str(),
                     r.output.c_str());
        return 1;
      }
      for (const auto& [row, value] : Figures(ParseSpans(r.output))) c.samples[row].push_back(value);
    }
  }
  std::printf("Start-up of the demo: medians of %d runs on %u cores; ms after process start, "
              "decodes as \"ended (took)\"\n",
              runs, platform::UsableCores());
  std::printf("%-52s", "OpenAL drivers:");
  for (const Column& c : columns) std::printf(" %17s", c.title.c_str());
  std::printf("\n");
  std::map<std::string, bool> rows;
  for (const Column& c : columns) {
    for (const auto& [row, v] : c.samples) {
      if (!row.ends_with(" took") || !c.samples.contains(row.substr(0, row.size() - 4) + "ended")) rows[row] = true;
    }
  }
  for (const auto& [row, unused] : rows) {
    std::printf("%-52s", row.substr(3).c_str());  // without the sorting number
    for (const Column& c : columns) std::printf(" %17s", Cell(c, row, static_cast<size_t>(runs)).c_str());
    std::printf("\n");
  }
  return 0;
}

struct Options {
  int runs = 5;
  double step = 10;
  std::string baseline;
  std::optional<int64_t> childSpawn;  // set in the child, with the parent's clock at its start
};

util::Status TakeStep(std::string_view text, double& step) {
  auto seconds = bench::PositiveNumber(text);
  if (!seconds) return seconds.error();
  step = *seconds;
  return {};
}

std::vector<bench::Option> OptionTable(Options& o) {
  return {
      bench::WholeOption("--runs", o.runs, 1, INT_MAX),
      {"--step", 1, [&o](std::span<const std::string> v) { return TakeStep(v[0], o.step); }},
      bench::TextOption("--baseline", o.baseline),
      // How the parent starts each run.
      {"--child", 2,
       [&o](std::span<const std::string> v) -> util::Status {
         auto spawn = bench::WholeNumber(v[0], 0, INT64_MAX);
         if (!spawn) return spawn.error();
         o.childSpawn = *spawn;
         return TakeStep(v[1], o.step);
       }},
  };
}

constexpr const char* kUsage = "usage: startup_bench [--runs N] [--step SECONDS] [--baseline OTHER_STARTUP_BENCH]\n";

int Main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  if (const auto end = bench::ReadCommandLine("startup_bench", args, OptionTable(o), kUsage)) return *end;
  if (o.childSpawn) return RunChild(*o.childSpawn, o.step);
  return RunParent(argv[0], o.baseline, o.runs, o.step);
}

}  // namespace

int main(int argc, char** argv) {
  bench::HoldStandardStreams();
  return bench::EndOutput("startup_bench", Main(argc, argv));
}
