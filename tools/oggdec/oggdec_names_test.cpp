// oggdec as a user meets it on every system: a file named outside the ANSI
// code page is opened and named back intact, a path that is no file and
// hand-made streams of every shape get the same message and status
// everywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "audio/oggvorbis/ogg.h"
#include "audio/oggvorbis/testing/pages.h"
#include "testsupport/child.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Removed with everything in it at the end of the test.
struct Scratch {
  Scratch() : dir(fs::temp_directory_path() / ("oggdec-names-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

TEST(OggdecNames, OpensAndNamesFilesAndRefusesDirectoriesAlikeEverywhere) {
  const Scratch scratch;
  const char* const notOgg = "{file}: not a readable Ogg Vorbis stream: ogg: missing capture pattern";
  const struct {
    const char* what;
    const char8_t* name;
    bool directory;
    const char* says;  // after "oggdec: "; {file} is the path
  } cases[] = {
      {"a Japanese and Greek name", u8"音楽-μουσική.ogg", false, notOgg},
      {"a Latin-1 name", u8"Ölfläche.ogg", false, notOgg},
      {"a directory", u8"folder.ogg", true, "cannot open {file}: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = scratch.dir / fs::path(c.name);
    if (c.directory) {
      fs::create_directory(path);
    } else {
      std::ofstream(path, std::ios::binary) << "This is a text file, not a sound file.\n";
    }
    const std::string file = Utf8(path);
    std::string says = std::string("oggdec: ") + c.says + "\n";
    says.replace(says.find("{file}"), 6, file);
    const auto r = testsupport::RunProgram(OGGDEC_PATH, {file});
    EXPECT_TRUE(r.exited && r.exitCode == 1) << "status " << r.exitCode << ", signal " << r.signal;
    EXPECT_EQ(r.errors, says);
    EXPECT_EQ(r.output, "");
  }
}

TEST(OggdecUsage, HelpIsNoMistake) {
  const std::string usage = "usage: oggdec FILE\n";
  const struct {
    std::vector<std::string> args;
    int status;
    bool onOutput;  // the usage on standard output, else on standard error
  } cases[] = {
      {{"--help"}, 0, true},
      {{}, 2, false},
      {{"a.ogg", "b.ogg"}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const auto r = testsupport::RunProgram(OGGDEC_PATH, c.args);
    EXPECT_TRUE(r.exited && r.exitCode == c.status) << "status " << r.exitCode << ", signal " << r.signal;
    const std::string& usageStream = c.onOutput ? r.output : r.errors;
    EXPECT_EQ(usageStream.substr(0, usage.size()), usage);
    EXPECT_EQ(c.onOutput ? r.errors : r.output, "");
  }
}

TEST(OggdecStreams, SaysWhatIsWrongWithTheStream) {
  using namespace oggvorbis::testing;
  const Scratch scratch;
  const HandmadeStream sound = MakeHandmadeStream(1, 3);
  const HandmadeStream other = MakeHandmadeStream(2, 3);
  const size_t last = sound.pages.size() - 1;
  std::vector<Bytes> alternating;
  for (size_t i = 0; i <= last; ++i) alternating.insert(alternating.end(), {sound.pages[i], other.pages[i]});
  // The first page of a video stream, before or after the sound's.
  Bytes videoHeader = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
  videoHeader.resize(42);
  const Bytes video = PacketsPage(kFirstPage, 0, {videoHeader}, 7);
  std::vector<Bytes> videoFirst = sound.pages;
  videoFirst.insert(videoFirst.begin(), video);
  std::vector<Bytes> videoSecond = sound.pages;
  videoSecond.insert(videoSecond.begin() + 1, video);
  // The end-of-stream flag moved from the last data page to an empty page.
  std::vector<Bytes> emptyLastPage = sound.pages;
  emptyLastPage.back() = Reflagged(emptyLastPage.back(), 0);
  emptyLastPage.push_back(PageBytes(oggvorbis::pageHeader::kLast, -1, {}, {}, 1));

  const int64_t whole = HandmadeStream::FramesUpTo(last);
  const int64_t cut = HandmadeStream::FramesUpTo(last - 1);
  const auto summary = [](int64_t frames) { return "channels 2 rate 44100 frames " + std::to_string(frames) + "\n"; };
  const std::string multiplexed =
      "oggdec: {file}: the file multiplexes several logical streams, which oggdec does not decode\n";
  const struct {
    const char* name;
    Bytes bytes;
    int status;
    std::string says;  // {file} is the path
    int64_t frames;    // written
  } cases[] = {
      {"whole.ogg", Joined(sound.pages), 0, summary(whole), whole},
      {"empty_last_page.ogg", Joined(emptyLastPage), 0, summary(whole), whole},
      {"empty.ogg", {}, 1, "oggdec: {file}: the file is empty\n", 0},
      // Status 0, as other decoders end such a file, but with a line that says so.
      {"cut_between_pages.ogg", Joined({sound.pages.begin(), sound.pages.end() - 1}), 0,
       "oggdec: {file}: the stream ends without its last page after " + std::to_string(cut) +
           " frames (the file may be cut short)\n" + summary(cut),
       cut},
      {"alternating_streams.ogg", Joined(alternating), 1, multiplexed, 0},
      {"video_first.ogg", Joined(videoFirst), 1, multiplexed, 0},
      {"video_second.ogg", Joined(videoSecond), 1, multiplexed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = scratch.dir / c.name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    const std::string file = Utf8(path);
    std::string says = c.says;
    if (const size_t at = says.find("{file}"); at != std::string::npos) says.replace(at, 6, file);
    const auto r = testsupport::RunProgram(OGGDEC_PATH, {file});
    EXPECT_TRUE(r.exited && r.exitCode == c.status) << "status " << r.exitCode << ", signal " << r.signal;
    EXPECT_EQ(r.errors, says);
    EXPECT_EQ(r.output.size(), static_cast<size_t>(c.frames) * 2 * sizeof(float));
  }
}

}  // namespace
