/*
 * Tests the OpenAL wrapper in three parts. It checks that error codes map to names and that
 * attribute lists come out zero-terminated. It also takes a device and a context through their
 * whole life on the library's output-less backend, including the errors that a second destroy or
 * close returns.
 */
#include "audio/al/al.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testsupport/environment.h"

namespace al {
namespace {

// Only 0xA001 through 0xA005 have names. Zero, the code just past them and the largest value all
// give an empty name.
TEST(Al, ErrorNames) {
  const struct {
    uint32_t code;
    std::string_view name;
  } cases[] = {
      {0, ""},
      {0xA001, "AL_INVALID_NAME"},
      {0xA002, "AL_INVALID_ENUM"},
      {0xA003, "AL_INVALID_VALUE"},
      {0xA004, "AL_INVALID_OPERATION"},
      {0xA005, "AL_OUT_OF_MEMORY"},
      {0xA006, ""},
      {0xFFFFFFFF, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorName(c.code), c.name) << c.code;
}

TEST(Al, AttributeListIsZeroTerminated) {
  EXPECT_TRUE(AttributeList({}).empty()) << "no attributes: no list at all";
  const int efx[] = {kMaxAuxiliarySends, 4};
  // One key/value pair becomes three ints: the pair, then the closing 0.
  EXPECT_EQ(AttributeList(efx), (std::vector<ALCint>{0x20003, 4, 0}));
}

// Accepts a message that is one of the five table names, or an empty one, so the test does not
// depend on which code the library reports.
bool isTableName(const util::Error& e) {
  for (uint32_t code = 0xA001; code <= 0xA005; ++code) {
    if (e.message == ErrorName(code)) return true;
  }
  return e.message.empty();
}

// Through the library's output-less backend.
TEST(Al, OpensTheDefaultDeviceAndAContext) {
  testsupport::SetEnv("ALSOFT_DRIVERS", "null", false);
  auto device = OpenDevice("");
  ASSERT_TRUE(device.ok()) << device.error().message;
  std::vector<int> attributes;
  // Asks for the send count only when the device reports the effects extension.
  if (IsDeviceExtensionPresent(*device, "ALC_EXT_EFX")) attributes = {kMaxAuxiliarySends, 4};
  auto context = CreateContext(*device, attributes);
  ASSERT_TRUE(context.ok()) << context.error().message;
  ASSERT_TRUE(MakeContextCurrent(*context).ok());
  EXPECT_FALSE(GetString(kVendor).empty());
  EXPECT_FALSE(GetString(kVersion).empty());
  EXPECT_EQ(GetString(0x1234), "") << "no string from the library";
  EXPECT_FALSE(IsExtensionPresent("AL_NO_SUCH_extension"));

  auto missing = OpenDevice("no such device");
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(isTableName(missing.error())) << missing.error().message;

  // Shut down in the library's order: no context current, the context gone,
  // then the device.
  ASSERT_TRUE(MakeContextCurrent({}).ok());
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_TRUE(DestroyContext(*context).ok());
  // A successful destroy clears the handle, so the second destroy below has nothing to act on and
  // must fail.
  EXPECT_EQ(context->cctx, nullptr);
  const auto none = DestroyContext(*context);
  ASSERT_FALSE(none.ok()) << "no context to destroy";
  EXPECT_TRUE(isTableName(none.error()));

  EXPECT_TRUE(CloseDevice(*device).ok());
  EXPECT_FALSE(device->IsOpen());
  const auto again = CloseDevice(*device);
  ASSERT_FALSE(again.ok()) << "a closed device cannot close again";
  EXPECT_TRUE(isTableName(again.error()));
}

}  // namespace
}  // namespace al
