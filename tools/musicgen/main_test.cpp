// Runs orvalis_musicgen: bad arguments and an unwritable output are refused
// before the long rendering, and valid arguments still give the committed
// music byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

struct run {
    int status = -1;
    std::string out, err;
};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each run starts in an empty working directory, so that a stray output
// file shows.
class MusicgenMain : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "cwd");
    }
    void TearDown() override { fs::remove_all(dir_); }

    run musicgen(const std::string& args) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        const std::string command = "cd '" + cwd().string() + "' && '" MUSICGEN_PATH "' " + args + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(out), contents(err)};
    }
    fs::path cwd() const { return dir_ / "cwd"; }

private:
    const fs::path dir_ = fs::temp_directory_path() / ("musicgen-main-" + std::to_string(getpid()));
};

constexpr char kUsage[] = "usage: orvalis_musicgen <out.ogg> [seed]\n";

TEST_F(MusicgenMain, RefusesBadArgumentsBeforeRendering) {
    const std::string badSeed =
        "orvalis_musicgen: the seed must be a whole number from 0 to 18446744073709551615, not ";
    const struct {
        std::string args;
        std::string problem;  // the line before the usage; none for a request of it
    } cases[] = {
        {"--help", ""},
        {"-h", ""},
        {"out.ogg --help", ""},
        {"", "orvalis_musicgen: expected an output file and at most a seed\n"},
        {"out.ogg 1 2", "orvalis_musicgen: expected an output file and at most a seed\n"},
        {"-o out.ogg", "orvalis_musicgen: unknown option -o\n"},
        {"out.ogg abc", badSeed + "\"abc\"\n"},
        {"out.ogg ''", badSeed + "\"\"\n"},
        {"out.ogg 12abc", badSeed + "\"12abc\"\n"},
        {"out.ogg 1.5", badSeed + "\"1.5\"\n"},
        {"out.ogg ' 7'", badSeed + "\" 7\"\n"},
        {"out.ogg +7", badSeed + "\"+7\"\n"},
        {"out.ogg -1", badSeed + "\"-1\"\n"},
        {"out.ogg 0x", badSeed + "\"0x\"\n"},
        {"out.ogg 08", badSeed + "\"08\"\n"},
        {"out.ogg 18446744073709551616", badSeed + "\"18446744073709551616\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const run r = musicgen(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.starts_with(c.problem + kUsage)) << r.err;
        EXPECT_EQ(r.out, "") << "nothing is rendered";
        EXPECT_TRUE(fs::is_empty(cwd())) << "nothing is written";
    }
}

TEST_F(MusicgenMain, OpensTheOutputBeforeRendering) {
    const run r = musicgen("/nonexistent-dir/music.ogg");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "orvalis_musicgen: cannot open /nonexistent-dir/music.ogg for writing: No such file or directory\n");
    EXPECT_EQ(r.out, "") << "nothing is rendered";
}

TEST_F(MusicgenMain, DefaultSeedGivesTheCommittedMusic) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
    GTEST_SKIP() << "rendering takes minutes in this build; the optimised build checks it";
#endif
    const run r = musicgen("music.ogg");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string made = contents(cwd() / "music.ogg");
    EXPECT_TRUE(made == contents(MUSIC_PATH)) << "the generator no longer makes " MUSIC_PATH;
}

}  // namespace
