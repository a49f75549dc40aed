/*
 * Shared tools for the asset generators: a SplitMix64 generator, gradient noise, vector and colour
 * arithmetic, a parallel loop and PNG and JPEG writers. Noise hashes the seed, octave and cell
 * coordinates for each corner gradient, so it stores no table. fbm sums octaves of sample, and
 * each sample blends eight gradDot values. Both writers open through openForWrite and finish with
 * closeWritten, so an error at the final close throws just as a failed open does.
 */
#include "common.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include <jpeglib.h>
#include <png.h>

namespace assetgen {

uint64_t Rng::next() {
    // The increment is added to the state before mixing, so the state alone decides the sequence.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits scaled by 2^-53 fill a double's mantissa exactly, so every result lies in [0,
// 1).
double Rng::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

Noise::Noise(uint64_t seed, int periodX, int periodY, int periodZ)
    : seed_(seed), period_{periodX, periodY, periodZ} {}

// A period of 0 or less leaves the axis unwrapped; otherwise this is a true modulo: -1 with period
// 4 gives 3 where % alone gives -1.
static int wrap(int i, int period) {
    if (period <= 0) return i;
    int m = i % period;
    return m < 0 ? m + period : m;
}

double Noise::gradDot(int ix, int iy, int iz, double fx, double fy, double fz, int octave) const {
    // Each octave doubles the period as fbm doubles the frequency, so the wrap stays at the same
    // input distance; a period of 0 stays 0.
    ix = wrap(ix, period_[0] << octave);
    iy = wrap(iy, period_[1] << octave);
    iz = wrap(iz, period_[2] << octave);
    // Casting through uint32_t keeps negative indices from sign-extending; the octave enters the
    // hash, so each octave gets its own gradients.
    uint64_t h = seed_ ^ (uint64_t(uint32_t(ix)) * 0x9E3779B97F4A7C15ull) ^
                 (uint64_t(uint32_t(iy)) * 0xC2B2AE3D27D4EB4Full) ^
                 (uint64_t(uint32_t(iz)) * 0x165667B19E3779F9ull) ^ (uint64_t(octave) << 56);
    h = Rng(h).next();
    // Twelve cube-edge gradients, as in classic gradient noise.
    static const int g[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0},
                                 {1, 0, 1},  {-1, 0, 1},  {1, 0, -1}, {-1, 0, -1},
                                 {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};
    const int* v = g[h % 12];
    return v[0] * fx + v[1] * fy + v[2] * fz;
}

// Equals 6t^5 - 15t^4 + 10t^3: it is 0 at 0 and 1 at 1, with first and second derivatives zero at
// both ends, so cell seams do not show.
static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double Noise::at(double x, double y, double z) const { return sample(x, y, z, 0); }

double Noise::sample(double x, double y, double z, int o) const {
    // floor, not truncation, so a negative coordinate picks the cell below: x = -0.25 gives ix =
    // -1, fx = 0.75.
    double fx0 = std::floor(x), fy0 = std::floor(y), fz0 = std::floor(z);
    int ix = int(fx0), iy = int(fy0), iz = int(fz0);
    double fx = x - fx0, fy = y - fy0, fz = z - fz0;
    double u = fade(fx), v = fade(fy), w = fade(fz);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    // The eight corners are blended along x, then y, then z; each corner's offset is the point
    // minus that corner.
    double x00 = lerp(gradDot(ix, iy, iz, fx, fy, fz, o), gradDot(ix + 1, iy, iz, fx - 1, fy, fz, o), u);
    double x10 = lerp(gradDot(ix, iy + 1, iz, fx, fy - 1, fz, o),
                      gradDot(ix + 1, iy + 1, iz, fx - 1, fy - 1, fz, o), u);
    double x01 = lerp(gradDot(ix, iy, iz + 1, fx, fy, fz - 1, o),
                      gradDot(ix + 1, iy, iz + 1, fx - 1, fy, fz - 1, o), u);
    double x11 = lerp(gradDot(ix, iy + 1, iz + 1, fx, fy - 1, fz - 1, o),
                      gradDot(ix + 1, iy + 1, iz + 1, fx - 1, fy - 1, fz - 1, o), u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

double Noise::fbm(double x, double y, double z, int octaves, double gain) const {
    double sum = 0, amp = 1, norm = 0, f = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * sample(x * f, y * f, z * f, o);
        norm += amp;
        amp *= gain;
        f *= 2;
    }
    // Dividing by the summed amplitudes keeps the result on one octave's scale: three octaves at
    // gain 0.5 give norm 1.75.
    return sum / norm;
}

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalize(Vec3 v) { return v * (1.0 / std::sqrt(dot(v, v))); }
Vec3 mix(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
double smoothstep(double e0, double e1, double x) {
    double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
double mixd(double a, double b, double t) { return a + (b - a) * t; }

Vec3 hsv(double h, double s, double v) {
    // Only the fraction of a turn counts: h = 1.25 acts as 0.25.
    h -= std::floor(h);
    auto chan = [&](double n) {
        // For pure red (h 0, s 1, v 1), chan(5) has k 5 and gives 1, while chan(3) and chan(1)
        // have k 3 and 1, reach the plateau of 1 and give 0.
        double k = std::fmod(n + h * 6, 6.0);
        return v - v * s * std::max(0.0, std::min({k, 4 - k, 1.0}));
    };
    return {chan(5), chan(3), chan(1)};
}

// lround rounds halves away from zero: 0.5 gives 127.5, which becomes 128.
uint8_t toByte(double v) { return uint8_t(std::lround(clamp01(v) * 255.0)); }

void Image::set(int x, int y, Vec3 c, double a) {
    uint8_t* p = at(x, y);
    p[0] = toByte(c.x);
    p[1] = toByte(c.y);
    p[2] = toByte(c.z);
    p[3] = toByte(a);
}

void parallelFor(int count, const std::function<void(int)>& body) {
    // Each worker takes the next index from a shared counter, so each index runs exactly once and
    // uneven bodies balance out.
    std::atomic<int> next{0};
    // hardware_concurrency returns 0 when unknown; at least one worker still runs.
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < n; ++t)
        workers.emplace_back([&] {
            // The workers capture next, count and body by reference, and they are all joined
            // before the function returns.
            for (int i; (i = next.fetch_add(1)) < count;) body(i);
        });
    for (auto& w : workers) w.join();
}

namespace {
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File openForWrite(const std::string& path) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot write " + path);
    return f;
}

// The last bytes reach the file only as it is closed, so a failure there
// is a failure to write it.
void closeWritten(File f, const std::string& path) {
    // release hands the FILE to fclose so the deleter does not close it a second time; errno then
    // names the cause, such as ENOSPC on a full device.
    if (std::fclose(f.release()) != 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}
}  // namespace

void writePng(const std::string& path, const Image& img) {
    File f = openForWrite(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed writing " + path);
    }
    png_init_io(png, f.get());
    // Compression level and memory level 9 give the smallest output; strategy 0 is zlib's default.
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_compression_strategy(png, 0);
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y)
        png_write_row(png, &img.px[size_t(y) * size_t(img.width) * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    closeWritten(std::move(f), path);
}

void writeJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
               int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // The image is compressed into a buffer that libjpeg allocates, so the frame type can be
    // checked before any file is created.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must follow it, and it resets table choices,
    // so the table numbers below come after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // A Huffman table of its own for the second chroma component: a baseline
    // frame allows only two, so libjpeg writes an extended-sequential frame.
    // Optimised coding makes libjpeg build that third table from the data.
    cinfo.optimize_coding = TRUE;
    cinfo.comp_info[2].dc_tbl_no = 2;
    cinfo.comp_info[2].ac_tbl_no = 2;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The const_cast is needed because libjpeg takes non-const rows.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * size_t(width) * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    // The frame marker follows the quantisation tables; find it before the scan.
    bool sof1 = false;
    // Starts past the two-byte start-of-image marker and hops over each segment by its big-endian
    // length, which counts its own two bytes; stops at the scan marker or at a byte that starts no
    // marker.
    for (unsigned long i = 2; i + 3 < memSize;) {
        if (mem[i] != 0xFF) break;
        unsigned m = mem[i + 1];
        if (m == 0xDA) break;
        // Within 0xC0 to 0xCF, 0xC4, 0xC8 and 0xCC are not frame markers; any other sets sof1 by
        // whether it is 0xC1.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) sof1 = (m == 0xC1);
        i += 2 + ((unsigned(mem[i + 2]) << 8) | mem[i + 3]);
    }
    // The file is only created once the frame type is confirmed, so a wrong frame leaves no file
    // behind.
    File f = sof1 ? openForWrite(path) : nullptr;
    bool ok = f && std::fwrite(mem, 1, memSize, f.get()) == memSize;
    // The buffer is freed before either throw below.
    std::free(mem);
    if (!sof1) throw std::runtime_error("libjpeg did not write an extended-sequential frame");
    if (!ok) throw std::runtime_error("cannot write " + path);
    // Small images stay buffered until this close, so a full device shows its failure only here.
    closeWritten(std::move(f), path);
}

}  // namespace assetgen
