// Without a usable output device the program runs silently: opening fails
// with an error value and a player still starts and stops.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/al/al.h"
#include "audio/player.h"
#include "testsupport/environment.h"

namespace audio {
namespace {

TEST(PlayerWithoutDevice, StartsAndStops) {
  // Read when the library first starts, so before any other call.
  testsupport::SetEnv("ALSOFT_DRIVERS", "nosuchbackend");
  auto device = al::OpenDevice("");
  ASSERT_FALSE(device.ok());
  EXPECT_EQ(al::GenBuffers(2), (std::vector<uint32_t>{0, 0})) << "no context: no names, and no garbage";

  std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                               ' ', 16,  0,   0,   0,  1, 0,   1,   0,   64,  31,  0,   0,   128, 62,
                               0,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   1,   0};
  file.resize(file.size() + 65536, 0x11);
  const embed::Store store({{"m.wav", file}});
  auto player = Player::NewPlayer("m.wav", &store);
  ASSERT_TRUE(player.ok()) << player.error().message;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE((*player)->Play().ok());
    (*player)->Stop();
  }
  ASSERT_TRUE((*player)->Play().ok());
  player->reset();  // a playing player goes away without hanging
}

}  // namespace
}  // namespace audio
