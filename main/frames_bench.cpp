// Frame times of the demo's scenes: the real demo, 1920 x 1080 unless
// --size says otherwise, played on a fixed clock to chosen moments of every
// scene. Each moment is drawn once untimed, then a few times timed; a
// frame's time is the per-frame logic, the scene, the post pass and
// glFinish, on the wall clock and as processor time of all the process's
// threads (the GL's included, so a busy machine shows less in it). Beside
// them, what one frame asks of the GL state object: GL calls made, calls it
// skipped, draws and uniform uploads. Needs a display
// (xvfb-run -a -s "-screen 0 1920x1080x24").
//
//   frames_bench [--frames K] [--size WxH] [--moment M] [--hide I,J,...] [--dump DIR]
//       one run: the medians per moment; --moment: only moment M; --hide:
//       scene children I, J, ... hidden (in the order they join the scene:
//       0 skybox, 1 triangle, 2-4 sprites, 5 planet, 6 rocks, 7-9 bars,
//       10 scroller, 11 intro, 12 credits, 13 warp), to see what each costs
//       (what a scene shows anew every frame stays: the bars in scene 4, the
//       scroller in 10, the warp in 15, the credits in 17); --dump: each
//       moment's picture as DIR/moment-NN.png, as the pixel test's
//       reference frames are made (--size 256x144)
//   frames_bench --against OTHER [--rounds R] [--frames K] [--size WxH]
//       this program and OTHER (another build's frames_bench) in turns, R
//       runs each: the medians of both and their ratios, other over this
//       (above 1 where this build is the faster; nan where the runs gave
//       no figure)
//   frames_bench --diff DIR_A DIR_B
//       per moment, the largest channel difference of two dumps and the
//       number of pixels that differ
//   frames_bench --help
// A command line it cannot read wholly ends it with status 2; a run of
// either build that fails, a picture it cannot write, one it cannot read
// and standard output that cannot be written (closed, or a full device)
// end it with status 1 and a line saying which.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "frames.h"
#include "image/decode.h"
#include "platform/platform.h"

namespace {

using bench::Median;
using demo::kMoments;

constexpr const char* kUsage =
    "usage: frames_bench [--frames K] [--size WxH] [--moment M] [--hide I,J,...] [--dump DIR]\n"
    "       frames_bench --against OTHER [--rounds R] [--frames K] [--size WxH]\n"
    "       frames_bench --diff DIR_A DIR_B\n";

struct Options {
  int frames = 5;
  int rounds = 3;
  int moment = -1;  // all
  int width = 1920, height = 1080;
  std::vector<size_t> hide;
  std::string dump, against;
  std::vector<std::string> diff;  // the two dumps compared
};

// Processor time of all the process's threads, in ms.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng reports errors by longjmp: no C++ object with a destructor lives
// in this frame.
bool WriteRows(FILE* f, png_bytepp rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The colour channels only: the window's alpha is not part of the picture.
// What the file's buffer still holds fails only as it is closed.
util::Status WritePng(const std::string& path, const image::RGBA& picture) {
  std::vector<png_byte> rgb;
  rgb.reserve(picture.Pix().size() / 4 * 3);
  for (size_t k = 0; k < picture.Pix().size(); k += 4)
    rgb.insert(rgb.end(), picture.Pix().begin() + static_cast<std::ptrdiff_t>(k),
               picture.Pix().begin() + static_cast<std::ptrdiff_t>(k + 3));
  std::vector<png_bytep> rows;
  for (int y = 0; y < picture.Height(); ++y) rows.push_back(rgb.data() + 3 * static_cast<size_t>(y) * picture.Width());
  File f(std::fopen(path.c_str(), "wb"));
  const bool written = f != nullptr && WriteRows(f.get(), rows.data(), picture.Width(), picture.Height());
  if (!written || std::fclose(f.release()) != 0) {
    return util::Errorf("cannot write %s: %s", path.c_str(), std::strerror(errno));
  }
  return {};
}

// Says what failed; the status the program then ends with.
int Failed(const util::Error& e) {
  std::fprintf(stderr, "frames_bench: %s\n", e.message.c_str());
  return 1;
}

// Flushed at once, so that a long run shows each moment as it ends.
util::Status PrintMoment(size_t i, const std::vector<double>& ms, const std::vector<double>& cpu,
                         const gls::Stats& s) {
  const demo::Moment& m = kMoments[i];
  std::printf(
      "moment %2zu scene %2lld W %5.2f median %8.1f ms cpu %8.1f ms | gl calls %6llu skipped %6llu draws %4llu "
      "uniforms %5llu\n",
      i, static_cast<long long>(m.scene), m.sceneTime, Median(ms), Median(cpu),
      static_cast<unsigned long long>(s.Glcalls), static_cast<unsigned long long>(s.Glskipped),
      static_cast<unsigned long long>(s.Drawcalls), static_cast<unsigned long long>(s.Unisets));
  return bench::FlushOutput();
}

int PlayMoments(app::Application& a, const Options& o) {
  auto made = demo::MomentPlayer::New(a, {}, o.hide);
  if (!made.ok()) {
    std::fprintf(stderr, "%s\n", made.error().message.c_str());
    return 1;
  }
  demo::MomentPlayer& player = *made.value();
  for (size_t i = 0; i < kMoments.size(); ++i) {
    if (o.moment >= 0 && i > static_cast<size_t>(o.moment)) break;
    player.Enter(i);
    if (o.moment >= 0 && i != static_cast<size_t>(o.moment)) continue;
    std::vector<double> ms, cpu;
    gls::Stats frame;  // of the last timed frame: every one asks the same
    for (int k = 0; k < o.frames; ++k) {
      const gls::Stats before = player.Stats();
      const auto began = std::chrono::steady_clock::now();
      const double cpuBegan = CpuMs();
      player.Draw();
      cpu.push_back(CpuMs() - cpuBegan);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
      frame = player.Stats() - before;
    }
    if (const auto printed = PrintMoment(i, ms, cpu, frame); !printed) return Failed(printed.error());
    if (o.dump.empty()) continue;
    if (const auto written = WritePng(o.dump + "/" + demo::MomentFile(i), player.Picture()); !written) {
      return Failed(written.error());
    }
  }
  return 0;
}

// The moments played, then the application ended as the demo's run ends
// it: a loop that runs no frame, its close flag set, after which the audio
// device is closed and the window destroyed.
int Play(const Options& o) {
  app::Application& a = app::App(o.width, o.height, "Orvalis");
  const int code = PlayMoments(a, o);
  a.Exit();
  a.Run([](renderer::Renderer&, std::chrono::nanoseconds) {});
  return code;
}

struct Times {
  double ms = 0;   // wall clock
  double cpu = 0;  // all threads
};

// Medians per moment of one run of `program`, read from its output; an
// error naming the program when the run fails.
util::Result<std::map<size_t, Times>> RunOnce(const std::string& program, const Options& o) {
  const bench::CommandRun run =
      bench::RunCommand(bench::ShellQuoted(program) + " --frames " + std::to_string(o.frames) + " --size " +
                        std::to_string(o.width) + "x" + std::to_string(o.height));
  if (!run.ended) return util::Errorf("a run of %s failed: %s", program.c_str(), run.ended.error().message.c_str());
  std::map<size_t, Times> medians;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    size_t moment = 0;
    Times t;
    long long scene = 0;
    float w = 0;
    if (std::sscanf(line.c_str(), "moment %zu scene %lld W %f median %lf ms cpu %lf", &moment, &scene, &w, &t.ms,
                    &t.cpu) == 5)
      medians[moment] = t;
  }
  return medians;
}

// Runs in the order this, other, other, this, ... so that a drifting load
// weighs on both alike. A failed run ends it with status 1.
int Against(const std::string& self, const Options& o) {
  std::map<size_t, std::vector<double>> ms[2], cpu[2];  // [0] this, [1] other
  for (int r = 0; r < 2 * o.rounds; ++r) {
    const int which = (r % 4 == 1 || r % 4 == 2) ? 1 : 0;
    const auto medians = RunOnce(which == 0 ? self : o.against, o);
    if (!medians) return Failed(medians.error());
    for (const auto& [moment, t] : *medians) {
      ms[which][moment].push_back(t.ms);
      cpu[which][moment].push_back(t.cpu);
    }
  }
  std::printf("moment scene     W   other ms    this ms    ratio | other cpu   this cpu    ratio\n");
  for (size_t i = 0; i < kMoments.size(); ++i) {
    const double a = Median(ms[1][i]), b = Median(ms[0][i]), ca = Median(cpu[1][i]), cb = Median(cpu[0][i]);
    std::printf("%6zu %5lld %5.2f %10.1f %10.1f %7.2fx | %9.1f %10.1f %7.2fx\n", i,
                static_cast<long long>(kMoments[i].scene), kMoments[i].sceneTime, a, b, a / b, ca, cb, ca / cb);
  }
  return 0;
}

util::Result<image::RGBA> ReadPng(const std::string& path) {
  const File f(platform::OpenForReading(path));
  if (f == nullptr) return util::Errorf("cannot open %s: %s", path.c_str(), std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  if (std::ferror(f.get())) return util::Errorf("cannot read %s: %s", path.c_str(), std::strerror(errno));
  return image::Decode(bytes, path);
}

int Diff(const std::string& a, const std::string& b) {
  int worst = 0;
  for (size_t i = 0; i < kMoments.size(); ++i) {
    const auto pa = ReadPng(a + "/" + demo::MomentFile(i)), pb = ReadPng(b + "/" + demo::MomentFile(i));
    for (const auto* p : {&pa, &pb})
      if (!p->ok()) {
        std::printf("moment %2zu: %s\n", i, p->error().message.c_str());
        return 1;
      }
    if (pa.value().Width() != pb.value().Width() || pa.value().Height() != pb.value().Height()) {
      std::printf("moment %2zu: of another size\n", i);
      return 1;
    }
    const demo::Difference d = demo::Compare(pa.value(), pb.value(), 0);
    worst = std::max(worst, d.most);
    std::printf("moment %2zu scene %2lld W %5.2f: max difference %d/255, %zu pixels differ\n", i,
                static_cast<long long>(kMoments[i].scene), kMoments[i].sceneTime, d.most, d.beyond);
  }
  std::printf("largest difference %d/255\n", worst);
  return 0;
}

std::vector<bench::Option> OptionTable(Options& o) {
  return {
      bench::WholeOption("--frames", o.frames, 1, INT_MAX),
      bench::WholeOption("--rounds", o.rounds, 1, INT_MAX),
      bench::WholeOption("--moment", o.moment, 0, static_cast<int>(kMoments.size()) - 1),
      {"--size", 1,
       [&o](std::span<const std::string> v) -> util::Status {
         const auto size = bench::WholeNumbers(v[0], 'x', 1, INT_MAX);
         if (!size || size->size() != 2) {
           return util::Errorf("\"%s\" is not WIDTHxHEIGHT, such as 320x180", v[0].c_str());
         }
         o.width = static_cast<int>((*size)[0]);
         o.height = static_cast<int>((*size)[1]);
         return {};
       }},
      {"--hide", 1,
       [&o](std::span<const std::string> v) -> util::Status {
         const auto indices = bench::WholeNumbers(v[0], ',', 0, INT_MAX);
         if (!indices) return indices.error();
         o.hide.assign(indices->begin(), indices->end());
         return {};
       }},
      bench::TextOption("--dump", o.dump),
      bench::TextOption("--against", o.against),
      {"--diff", 2,
       [&o](std::span<const std::string> v) -> util::Status {
         o.diff.assign(v.begin(), v.end());
         return {};
       }},
  };
}

int Main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  if (const auto end = bench::ReadCommandLine("frames_bench", args, OptionTable(o), kUsage)) return *end;
  if (!o.diff.empty()) return Diff(o.diff[0], o.diff[1]);
  if (!o.against.empty()) return Against(argv[0], o);
  return Play(o);
}

}  // namespace

int main(int argc, char** argv) {
  bench::HoldStandardStreams();
  return bench::EndOutput("frames_bench", Main(argc, argv));
}
