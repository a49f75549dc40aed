// The demo played fast for the run test: the clock moves a fixed step per
// frame and the off-screen target is small, so the whole timeline takes a
// few dozen cheap frames.
#include <cstdlib>

#include "demo.h"

int main(int argc, char** argv) {
  const double step = argc > 1 ? std::atof(argv[1]) : 2.5;  // demo seconds per frame
  demo::Options options;
  auto t = demo::Clock::now();
  const auto d = std::chrono::duration_cast<demo::Clock::duration>(std::chrono::duration<double>(step));
  options.now = [t, d]() mutable { return t += d; };
  options.targetWidth = 192;
  options.targetHeight = 108;
  return demo::Main(options);
}
