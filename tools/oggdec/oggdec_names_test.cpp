// oggdec as a user meets it on every system: a file named outside the ANSI
// code page is opened and named back intact, and a path that is no file
// gets the same message everywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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

}  // namespace
