// oggdec FILE: decodes an Ogg Vorbis file with the engine's stream reader,
// as the demo's player does (start and end where the granule positions of
// the first and last pages put them), writes the interleaved 32-bit float samples (native
// byte order) to standard output and "channels C rate R frames N" to
// standard error. A failure is printed instead, naming the file and what is
// wrong, with exit status 1. A stream whose bytes end between pages, before
// the page that ends it, decodes with status 0 and a line that says so.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "audio/oggvorbis/reader.h"
#include "platform/platform.h"
#include "util/stream.h"

namespace {

constexpr char kUsage[] = "usage: oggdec FILE\n";
constexpr char kHelp[] =
    "Decodes the Ogg Vorbis file FILE: its interleaved 32-bit float samples go to standard output,\n"
    "\"channels C rate R frames N\" to standard error.\n";

struct summary {
  int channels = 0;
  int rate = 0;
  long long frames = 0;
  bool endsWithoutLastPage = false;
};

// Counts the bytes taken from a file, so that one that gives none is called
// empty whatever its kind: a regular file's size says nothing of what a
// device, a pipe or /proc gives.
class countingReader final : public util::ReadSeeker {
 public:
  explicit countingReader(util::ReadSeeker& file) : file_(file) {}
  util::Result<size_t> Read(std::span<uint8_t> out) override {
    auto n = file_.Read(out);
    if (n.ok()) taken_ += *n;
    return n;
  }
  util::Result<int64_t> Seek(int64_t offset, util::Whence whence) override { return file_.Seek(offset, whence); }
  bool gaveNothing() const { return taken_ == 0; }

 private:
  util::ReadSeeker& file_;
  size_t taken_ = 0;
};

// The reader's terse end-of-stream texts, said plainly. The plain end can
// only stop the opening once the headers are read.
std::string explain(const util::Error& error) {
  if (oggvorbis::IsEOF(error)) return "no audio after the headers";
  if (error.message == oggvorbis::kUnexpectedEOF) return "the file is cut short (unexpected EOF)";
  return error.message;
}

util::Error openingError(const std::string& path, const util::Error& error, const countingReader& file) {
  if (error.message == oggvorbis::kUnexpectedEOF && file.gaveNothing()) {
    return util::Errorf("oggdec: %s: the file is empty", path.c_str());
  }
  if (error.message == oggvorbis::kMultiplexed) {
    return util::Errorf("oggdec: %s: the file multiplexes several logical streams, which oggdec does not decode",
                        path.c_str());
  }
  return util::Errorf("oggdec: %s: not a readable Ogg Vorbis stream: %s", path.c_str(), explain(error).c_str());
}

// Says why, as the C library left it in errno.
util::Error writeError(const std::string& path) {
  return util::Errorf("oggdec: %s: cannot write the samples to standard output: %s", path.c_str(),
                      std::strerror(errno));
}

util::Result<summary> decodeFile(const std::string& path) {
  auto file = util::FileReader::Open(path);
  if (!file.ok()) return util::Errorf("oggdec: cannot %s", file.error().message.c_str());
  countingReader counted(**file);
  // Only a regular file seeks: a device such as /dev/zero would be searched
  // without end for the last page.
  auto reader = oggvorbis::Reader::NewReader(counted, (*file)->IsRegular());
  if (!reader.ok()) return openingError(path, reader.error(), counted);
  oggvorbis::Reader& r = **reader;
  summary s{r.Channels(), r.SampleRate(), 0};
  std::vector<float> samples(1 << 16);
  for (;;) {
    const oggvorbis::ReadCount c = r.Read(samples);
    if (std::fwrite(samples.data(), sizeof(float), c.n, stdout) != c.n) return writeError(path);
    s.frames += static_cast<long long>(c.n) / s.channels;
    if (c.err.ok()) continue;
    if (!oggvorbis::IsEOF(c.err.error())) {
      return util::Errorf("oggdec: %s: decoding stopped after %lld frames: %s", path.c_str(), s.frames,
                          explain(c.err.error()).c_str());
    }
    // Only the first of chained streams is decoded; the output must not
    // pass for the whole file.
    if (r.StreamsFollow()) {
      return util::Errorf(
          "oggdec: %s: the file holds further streams that were not decoded; the first gave %lld frames",
          path.c_str(), s.frames);
    }
    if (std::fflush(stdout) != 0) return writeError(path);
    s.endsWithoutLastPage = !r.EndedOnLastPage();
    return s;
  }
}

// Memory may run out anywhere in the decode, not only where a header is read.
util::Result<summary> decodeWithinMemory(const std::string& path) {
  try {
    return decodeFile(path);
  } catch (const std::bad_alloc&) {
    return util::Errorf("oggdec: %s: out of memory", path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::FailWritesPastFileSizeLimit();
  const std::vector<std::string> args = platform::Arguments(argc, argv);
  if (args.size() == 1 && args[0] == "--help") {
    std::printf("%s%s", kUsage, kHelp);
    return 0;
  }
  if (args.size() != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& path = args[0];
  platform::UseBinaryStandardOutput();
  const auto decoded = decodeWithinMemory(path);
  if (!decoded.ok()) {
    std::fprintf(stderr, "%s\n", decoded.error().message.c_str());
    return 1;
  }
  // Other decoders take such a file silently as whole; the status stays
  // that of a whole decode.
  if (decoded->endsWithoutLastPage) {
    std::fprintf(stderr,
                 "oggdec: %s: the stream ends without its last page after %lld frames (the file may be cut short)\n",
                 path.c_str(), decoded->frames);
  }
  std::fprintf(stderr, "channels %d rate %d frames %lld\n", decoded->channels, decoded->rate, decoded->frames);
  return 0;
}
