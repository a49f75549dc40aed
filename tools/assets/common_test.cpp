// The image writers: a file whose last bytes cannot be written, which shows
// only as it is closed, is a failure the generator reports.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common.h"

namespace assetgen {
namespace {

// A device that takes no byte: images this small stay in the stream's
// buffer until the close writes them.
constexpr char kFull[] = "/dev/full";

TEST(ImageWriters, AFailureAsTheFileClosesIsReported) {
    const struct {
        const char* kind;
        std::function<void()> write;
    } cases[] = {
        {"PNG", [] { writePng(kFull, Image(2, 2)); }},
        {"JPEG", [] { writeJpeg(kFull, 8, 8, std::vector<uint8_t>(8 * 8 * 3, 128), 92); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        try {
            c.write();
            ADD_FAILURE() << "the write was said to succeed";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("cannot write ") + kFull + ": " + std::strerror(ENOSPC));
        }
    }
}

}  // namespace
}  // namespace assetgen
