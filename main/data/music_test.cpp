// The committed music against what the demo relies on: the stream format the
// player is set up for, a length that outlasts the pictures, sound in every
// section of the timeline, no clipping, and silence once the pictures end.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr long kRate = 48000;

struct Track {
    bool opened = false;
    int channels = 0;
    long rate = 0;
    long nominal = 0;
    ogg_int64_t pcmTotal = 0;
    std::vector<float> left, right;  // every decoded frame

    double seconds() const { return double(left.size()) / kRate; }
};

Track decode() {
    Track t;
    OggVorbis_File vf;
    const std::string path = std::string(ORVALIS_DATA_DIR) + "/music/orvalis.ogg";
    if (ov_fopen(path.c_str(), &vf) != 0) return t;
    t.opened = true;
    vorbis_info* vi = ov_info(&vf, -1);
    t.channels = vi->channels;
    t.rate = vi->rate;
    t.nominal = vi->bitrate_nominal;
    t.pcmTotal = ov_pcm_total(&vf, -1);
    if (t.channels == 2 && t.pcmTotal > 0) {
        t.left.reserve(size_t(t.pcmTotal));
        t.right.reserve(size_t(t.pcmTotal));
        float** pcm;
        int section;
        long n;
        while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
            t.left.insert(t.left.end(), pcm[0], pcm[0] + n);
            t.right.insert(t.right.end(), pcm[1], pcm[1] + n);
        }
    }
    ov_clear(&vf);
    return t;
}

const Track& track() {
    static const Track t = decode();
    return t;
}

struct Level {
    double rmsDb, peak;
};

// Level of both channels together over [from, to) seconds.
Level level(const Track& t, double from, double to) {
    size_t a = size_t(from * kRate), b = std::min(t.left.size(), size_t(to * kRate));
    double sum = 0.0, peak = 0.0;
    for (size_t i = a; i < b; ++i) {
        sum += double(t.left[i]) * t.left[i] + double(t.right[i]) * t.right[i];
        peak = std::max({peak, double(std::fabs(t.left[i])), double(std::fabs(t.right[i]))});
    }
    double n = b > a ? 2.0 * double(b - a) : 1.0;
    return {10.0 * std::log10(sum / n + 1e-20), peak};
}

// Where the pictures change, in seconds after the music starts.
const double kCues[] = {0.0,  5.0,  27.4,  30.4,  34.4,  44.4,  47.4,  87.4,
                        89.4, 104.4, 106.4, 116.4, 117.4, 122.4, 132.4, 139.4};
constexpr double kSilentFrom = 139.4;

class Music : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(track().opened) << "cannot open " ORVALIS_DATA_DIR "/music/orvalis.ogg";
    }
};

TEST_F(Music, StreamFormatIsWhatThePlayerExpects) {
    EXPECT_EQ(track().channels, 2);
    EXPECT_EQ(track().rate, 48000);
    EXPECT_EQ(track().nominal, 192000);
}

TEST_F(Music, OutlastsThePicturesWithoutRunningLong) {
    EXPECT_EQ(ogg_int64_t(track().left.size()), track().pcmTotal);
    EXPECT_GE(track().seconds(), 140.0);
    EXPECT_LE(track().seconds(), 150.0);
}

TEST_F(Music, EverySectionIsAudible) {
    // The first section fades in, the last one fades out: judge those by
    // their louder half.
    for (size_t i = 0; i + 1 < std::size(kCues); ++i) {
        double from = kCues[i], to = kCues[i + 1];
        if (i == 0) from = to / 2;
        if (i + 2 == std::size(kCues)) to = from + (to - from) / 2;
        EXPECT_GT(level(track(), from + 0.05, to - 0.05).rmsDb, -30.0) << "section from " << kCues[i] << " s";
    }
}

TEST_F(Music, NeverClips) {
    // Decoding can overshoot what the encoder was given; this is what a
    // player actually outputs.
    EXPECT_LT(level(track(), 0.0, track().seconds()).peak, 1.0);
}

TEST_F(Music, FadesInOverTheFirstSection) {
    Level start = level(track(), 0.0, 1.0), end = level(track(), 4.0, 5.0);
    EXPECT_LT(start.rmsDb, end.rmsDb - 15.0);
}

TEST_F(Music, FadesOutToSilenceWhenThePicturesEnd) {
    Level before = level(track(), 132.4, 133.4), late = level(track(), 138.4, kSilentFrom);
    EXPECT_LT(late.rmsDb, before.rmsDb - 20.0);
    EXPECT_LT(level(track(), kSilentFrom, track().seconds()).peak, 1e-3);
}

}  // namespace
