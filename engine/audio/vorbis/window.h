// The Vorbis I window, sin(pi/2 sin^2 x): rising half, then falling half.
#pragma once

#include <vector>

namespace vorbis {

// The power-complementary window of n samples.
std::vector<float> makeWindow(int n);
float windowFunc(float x);

}  // namespace vorbis
