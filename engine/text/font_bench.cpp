// The demo redraws its texts every frame: what one canvas costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench.h"
#include "gui/assets/assets.h"
#include "text/font.h"

namespace {

text::Font DemoFont(double points, double scaleX, double scaleY) {
  // The GUI's monospace font stands in for the demo's, which the engine
  // cannot reach.
  auto f = text::NewFontFromData(assets::MustAsset("fonts/FreeMono.ttf"));
  if (!f.ok()) {
    std::fprintf(stderr, "%s\n", f.error().message.c_str());
    std::exit(1);
  }
  f->SetPointSize(points);
  f->SetScaleXY(scaleX, scaleY);
  f->SetFgColor({1, 1, 1, 1});
  return std::move(f).value();
}

// A greetings-scroller frame: a fresh 256 x 64 canvas and one window of text.
void BM_ScrollerFrame(benchmark::State& state) {
  text::Font font = DemoFont(32, 1, 3);
  for (auto _ : state) {
    text::Canvas canvas = text::NewCanvas(256, 64, {0, 0, 0, 1});
    canvas.DrawText(-13, 20, "GREETINGS", font);
    benchmark::DoNotOptimize(canvas.RGBA.Pix().data());
  }
}
BENCHMARK(BM_ScrollerFrame);

// A credits frame: two lines at 50 points on 256 x 128.
void BM_CreditsFrame(benchmark::State& state) {
  text::Font font = DemoFont(50, 0, 0);
  for (auto _ : state) {
    text::Canvas canvas = text::NewCanvas(256, 128, {0, 0, 0, 1});
    canvas.DrawText(0, 0, "Code\nMusic", font);
    benchmark::DoNotOptimize(canvas.RGBA.Pix().data());
  }
}
BENCHMARK(BM_CreditsFrame);

}  // namespace

// As the library's own main does, but with the standard streams held, and a
// table that could not all be written ends the run with status 1.
int main(int argc, char** argv) {
  bench::HoldStandardStreams();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::EndOutput("text_bench", 0);
}
