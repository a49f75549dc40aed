// Frame times of the demo's scenes: the real demo at 1920 x 1080, played on a
// fixed clock to chosen moments of every scene. Each moment is drawn once
// untimed, then a few times timed; a frame's time is the per-frame logic,
// the scene, the post pass and glFinish, on the wall clock and as processor
// time of all the process's threads (the GL's included, so a busy machine
// shows less in it). Needs a display (xvfb-run -a -s "-screen 0 1920x1080x24").
//
//   frames_bench [--frames K] [--moment M] [--hide I,J,...] [--dump DIR]
//       one run: the medians per moment; --moment: only moment M; --hide:
//       scene children I, J, ... hidden (in the order they join the scene:
//       0 skybox, 1 triangle, 2-4 sprites, 5 planet, 6 rocks, 7-9 bars,
//       10 scroller, 11 intro, 12 credits, 13 warp), to see what each costs
//       (what a scene shows anew every frame stays: the bars in scene 4, the
//       scroller in 10, the warp in 15, the credits in 17); --dump: each
//       moment's picture as DIR/moment-NN.ppm
//   frames_bench --against OTHER [--rounds R] [--frames K]
//       this program and OTHER (another build's frames_bench) in turns, R runs
//       each: the medians of both and their ratios
//   frames_bench --diff DIR_A DIR_B
//       per moment, the largest channel difference of two dumps and the
//       number of pixels that differ
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_data.h"
#include "gls/glapi.h"

namespace {

struct Moment {
  demo::Scene scene;
  float sceneTime;  // W, seconds into the scene
};

// One moment per scene, four in the warp's phases (stars, tunnel, flash, star field).
constexpr Moment kMoments[] = {
    {0, 4},      {1, 0.05f}, {2, 2.5f},   {3, 11.2f},  {4, 0.5f}, {5, 1},     {6, 2},      {7, 5},
    {8, 0.5f},   {9, 1},     {10, 20},    {11, 1},     {12, 7.5f}, {13, 1},   {14, 5},     {15, 0.5f},
    {16, 1},     {16, 3.2f}, {16, 4.35f}, {16, 4.8f},  {17, 5},   {18, 3.5f}, {19, 0.05f},
};

struct Options {
  int frames = 5;
  int rounds = 3;
  int moment = -1;  // all
  std::vector<size_t> hide;
  std::string dump, against;
};

// Processor time of all the process's threads, in ms.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string MomentName(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "moment-%02zu.ppm", i);
  return name;
}

void Dump(const std::string& path, int width, int height) {
  std::vector<unsigned char> rgb(3 * static_cast<size_t>(width) * height);
  gls::glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gls::glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

// Plays the timeline to every moment: one frame ends each earlier scene just
// after its duration, as the timeline's rule has it.
int Play(const Options& o) {
  app::Application& a = app::App(1920, 1080, "Orvalis");
  const demo::Clock::time_point t0 = demo::Clock::now();
  demo::Options options;
  options.now = [t0] { return t0; };
  auto d = demo::Demo::New(a, data::Store(), options);
  if (!d.ok()) {
    std::fprintf(stderr, "%s\n", d.error().message.c_str());
    return 1;
  }
  demo::Demo& demo = *d.value();
  const auto& children = demo.SceneNode().Children();
  // The eggs fall where the demo's unseeded generator puts them: hidden, so
  // that two builds' pictures compare.
  const size_t built = children.size();
  const auto frame = [&](double v) {
    demo.Frame(t0 + std::chrono::duration_cast<demo::Clock::duration>(std::chrono::duration<double>(v)));
    for (size_t i = built; i < children.size(); ++i) children[i]->SetVisible(false);
    for (size_t i : o.hide) children.at(i)->SetVisible(false);
    gls::glFinish();
  };
  const auto [width, height] = a.GetSize();
  double start = 0;  // of the current scene, as the timeline sets it
  demo::Scene scene = 0;
  for (size_t i = 0; i < std::size(kMoments); ++i) {
    if (o.moment >= 0 && i > static_cast<size_t>(o.moment)) break;
    const Moment& m = kMoments[i];
    for (; scene < m.scene; ++scene) {
      const double end = start + demo::kTimeline[static_cast<size_t>(scene)].duration + 0.001;
      frame(end);
      start = end;
    }
    const double v = start + m.sceneTime;
    frame(v);
    if (o.moment >= 0 && i != static_cast<size_t>(o.moment)) continue;
    std::vector<double> ms, cpu;
    for (int k = 0; k < o.frames; ++k) {
      const auto began = std::chrono::steady_clock::now();
      const double cpuBegan = CpuMs();
      frame(v);
      cpu.push_back(CpuMs() - cpuBegan);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    }
    std::printf("moment %2zu scene %2lld W %5.2f median %8.1f ms cpu %8.1f ms\n", i, static_cast<long long>(m.scene),
                m.sceneTime, Median(ms), Median(cpu));
    std::fflush(stdout);
    if (!o.dump.empty()) Dump(o.dump + "/" + MomentName(i), width, height);
  }
  return 0;
}

struct Times {
  double ms = 0;   // wall clock
  double cpu = 0;  // all threads
};

// Medians per moment of one run of `program`, read from its output.
std::map<size_t, Times> RunOnce(const std::string& program, int frames) {
  std::map<size_t, Times> medians;
  const std::string cmd = program + " --frames " + std::to_string(frames);
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return medians;
  char line[256];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    size_t moment = 0;
    Times t;
    long long scene = 0;
    float w = 0;
    if (std::sscanf(line, "moment %zu scene %lld W %f median %lf ms cpu %lf", &moment, &scene, &w, &t.ms, &t.cpu) == 5)
      medians[moment] = t;
  }
  pclose(p);
  return medians;
}

// Runs in the order this, other, other, this, ... so that a drifting load
// weighs on both alike.
int Against(const std::string& self, const Options& o) {
  std::map<size_t, std::vector<double>> ms[2], cpu[2];  // [0] this, [1] other
  for (int r = 0; r < 2 * o.rounds; ++r) {
    const int which = (r % 4 == 1 || r % 4 == 2) ? 1 : 0;
    for (const auto& [moment, t] : RunOnce(which == 0 ? self : o.against, o.frames)) {
      ms[which][moment].push_back(t.ms);
      cpu[which][moment].push_back(t.cpu);
    }
  }
  std::printf("moment scene     W   other ms    this ms    ratio | other cpu   this cpu    ratio\n");
  for (size_t i = 0; i < std::size(kMoments); ++i) {
    const double a = Median(ms[1][i]), b = Median(ms[0][i]), ca = Median(cpu[1][i]), cb = Median(cpu[0][i]);
    std::printf("%6zu %5lld %5.2f %10.1f %10.1f %7.2fx | %9.1f %10.1f %7.2fx\n", i,
                static_cast<long long>(kMoments[i].scene), kMoments[i].sceneTime, a, b, b > 0 ? a / b : 0, ca, cb,
                cb > 0 ? ca / cb : 0);
  }
  return 0;
}

std::vector<unsigned char> ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, depth = 0;
  in >> magic >> width >> height >> depth;
  in.get();
  std::vector<unsigned char> rgb(3 * static_cast<size_t>(std::max(0, width)) * std::max(0, height));
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return in ? rgb : std::vector<unsigned char>{};
}

int Diff(const std::string& a, const std::string& b) {
  int worst = 0;
  for (size_t i = 0; i < std::size(kMoments); ++i) {
    const auto pa = ReadPpm(a + "/" + MomentName(i)), pb = ReadPpm(b + "/" + MomentName(i));
    if (pa.empty() || pa.size() != pb.size()) {
      std::printf("moment %2zu: missing or of another size\n", i);
      return 1;
    }
    int most = 0;
    size_t differing = 0;
    for (size_t k = 0; k < pa.size(); k += 3) {
      int d = 0;
      for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(pa[k + c] - pb[k + c]));
      most = std::max(most, d);
      differing += d > 0;
    }
    worst = std::max(worst, most);
    std::printf("moment %2zu scene %2lld W %5.2f: max difference %d/255, %zu pixels differ\n", i,
                static_cast<long long>(kMoments[i].scene), kMoments[i].sceneTime, most, differing);
  }
  std::printf("largest difference %d/255\n", worst);
  return 0;
}

std::vector<size_t> Indices(const std::string& list) {
  std::vector<size_t> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::stoul(item));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& value = args[i + 1];
    if (args[i] == "--diff" && i + 2 < args.size()) return Diff(value, args[i + 2]);
    if (args[i] == "--frames") o.frames = std::max(1, std::atoi(value.c_str()));
    if (args[i] == "--rounds") o.rounds = std::max(1, std::atoi(value.c_str()));
    if (args[i] == "--moment") o.moment = std::atoi(value.c_str());
    if (args[i] == "--hide") o.hide = Indices(value);
    if (args[i] == "--dump") o.dump = value;
    if (args[i] == "--against") o.against = value;
  }
  if (!o.against.empty()) return Against(argv[0], o);
  return Play(o);
}
