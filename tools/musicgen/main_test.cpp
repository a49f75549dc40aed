// Runs orvalis_musicgen: bad arguments, an unwritable folder, a target that
// is no regular file and another user's link or file in a shared folder are
// refused before the long rendering, a failed or interrupted run leaves the
// previous output as it was, a folder that cannot be synced still gets the
// music while a summary that cannot be written fails the run, and valid
// arguments still give the committed music byte for byte. Where only the
// writing counts, the program's probe renders a short piece instead.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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

size_t entries(const fs::path& dir) { return size_t(std::distance(fs::directory_iterator(dir), {})); }

// Waits, generously, for a condition the program shows only in its files.
template <typename Pred>
bool eventually(Pred pred) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < end;) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Each run starts in an empty working directory, so that a stray output
// file shows, inside a folder whose name a shell would split, end or run in
// the background: the program and its paths reach it as they are, with no
// shell between.
class MusicgenMain : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir_);
        fs::create_directories(cwd());
        fs::create_symlink(MUSICGEN_PATH, program());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the program with `args` without waiting for it; `setup` runs in
    // the child just before the program takes it over.
    pid_t start(const std::vector<std::string>& args, const std::function<void()>& setup = {}) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open(this->out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(this->err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(cwd().c_str()) != 0) _exit(127);
            // The signals as a terminal's shell leaves them, whatever the
            // test's runner ignores, and no core file among the outputs.
            for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) std::signal(signal, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            if (setup) setup();
            const std::string path = program().string();
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }
    run musicgen(const std::vector<std::string>& args, const std::function<void()>& setup = {}) {
        const pid_t pid = start(args, setup);
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return {};
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(out()), contents(err())};
    }
    // The program copied in, where another user may run it too, as the
    // build's folder may not let them.
    void copyProgramForAnyone() {
        const fs::path copied = fs::read_symlink(program());
        fs::remove(program());
        fs::copy_file(copied, program());
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    // From here on the program renders a short piece, for the cases that try
    // how the output is written rather than what is rendered.
    void renderAShortPiece() {
        fs::remove(program());
        fs::create_symlink(MUSICGEN_PROBE, program());
    }
    // The short piece as a run that nothing hinders writes it.
    std::string shortPiece() {
        const run r = musicgen({"../piece.ogg"});
        EXPECT_EQ(r.status, 0) << r.err;
        return contents(dir_ / "piece.ogg");
    }
    fs::path program() const { return dir_ / "orvalis_musicgen"; }
    fs::path cwd() const { return dir_ / "cwd"; }
    fs::path out() const { return dir_ / "stdout"; }
    fs::path err() const { return dir_ / "stderr"; }

private:
    const fs::path dir_ = fs::temp_directory_path() / ("musicgen-main-" + std::to_string(getpid()) + " it's|a&b");
};

constexpr char kUsage[] = "usage: orvalis_musicgen <out.ogg> [seed]\n";

TEST_F(MusicgenMain, RefusesBadArgumentsBeforeRendering) {
    const std::string badSeed =
        "orvalis_musicgen: the seed must be a whole number from 0 to 18446744073709551615, not ";
    const struct {
        std::vector<std::string> args;
        std::string problem;  // the line before the usage; none for a request of it
    } cases[] = {
        {{"--help"}, ""},
        {{"-h"}, ""},
        {{"out.ogg", "--help"}, ""},
        {{}, "orvalis_musicgen: expected an output file and at most a seed\n"},
        {{"out.ogg", "1", "2"}, "orvalis_musicgen: expected an output file and at most a seed\n"},
        {{"-o", "out.ogg"}, "orvalis_musicgen: unknown option -o\n"},
        {{""}, "orvalis_musicgen: the output file needs a name\n"},
        {{"out.ogg", "abc"}, badSeed + "\"abc\"\n"},
        {{"out.ogg", ""}, badSeed + "\"\"\n"},
        {{"out.ogg", "12abc"}, badSeed + "\"12abc\"\n"},
        {{"out.ogg", "1.5"}, badSeed + "\"1.5\"\n"},
        {{"out.ogg", " 7"}, badSeed + "\" 7\"\n"},
        {{"out.ogg", "+7"}, badSeed + "\"+7\"\n"},
        {{"out.ogg", "-1"}, badSeed + "\"-1\"\n"},
        {{"out.ogg", "0x"}, badSeed + "\"0x\"\n"},
        {{"out.ogg", "08"}, badSeed + "\"08\"\n"},
        {{"out.ogg", "18446744073709551616"}, badSeed + "\"18446744073709551616\"\n"},
    };
    for (const auto& c : cases) {
        std::string args;
        for (const std::string& arg : c.args) args += "[" + arg + "]";
        SCOPED_TRACE(args);
        const run r = musicgen(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.starts_with(c.problem + kUsage)) << r.err;
        EXPECT_EQ(r.out, "") << "nothing is rendered";
        EXPECT_TRUE(fs::is_empty(cwd())) << "nothing is written";
    }
}

// A folder that cannot take the output is named, not the file.
TEST_F(MusicgenMain, OpensTheOutputBeforeRendering) {
    std::ofstream(cwd() / "file") << "a file, not a folder";
    const struct {
        std::string target;
        std::string err;
    } cases[] = {
        {"/nonexistent-dir/music.ogg", "cannot create a file in /nonexistent-dir: No such file or directory"},
        {"file/music.ogg", "cannot create a file in file: Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const run r = musicgen({c.target});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "orvalis_musicgen: " + c.err + "\n");
        EXPECT_EQ(r.out, "") << "nothing is rendered";
        EXPECT_EQ(entries(cwd()), 1u) << "nothing is written";
    }
}

// Anything but a regular file as the target is refused before the
// rendering and left as it is: a rename would put a regular file in its
// place. The device is made here, with the null device's numbers, so that
// the machine's own is never at stake.
TEST_F(MusicgenMain, RefusesATargetThatIsNoRegularFile) {
    const struct {
        const char* name;
        fs::file_type type;
        std::function<bool(const fs::path&)> make;  // false when this machine does not let the test
    } cases[] = {
        {"a folder", fs::file_type::directory, [](const fs::path& p) { return fs::create_directory(p); }},
        {"a FIFO", fs::file_type::fifo, [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }},
        {"a socket", fs::file_type::socket,
         [](const fs::path& p) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound = bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             close(s);
             return bound;
         }},
        {"a character device", fs::file_type::character,
         [](const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = cwd() / "target";
        fs::remove(target);
        if (!c.make(target)) {
            std::printf("not tried on %s here: %s\n", c.name, std::strerror(errno));
            continue;
        }
        const run r = musicgen({"target"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("orvalis_musicgen: cannot replace target: it is ") + c.name +
                             ", not a regular file\n");
        EXPECT_EQ(r.out, "") << "nothing is rendered";
        EXPECT_EQ(fs::symlink_status(target).type(), c.type) << "the target is left as it is";
        EXPECT_EQ(entries(cwd()), 1u) << "nothing is written beside it";
    }
}

// As the user nobody, in a child that then runs the program (which must be
// copied for anyone first); the test must be root.
void becomeNobody() {
    constexpr uid_t kNobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(127);
}

// In a folder that all may write, with the sticky bit, as /tmp is: another
// user's link at the output's name is not followed, and another user's file
// there, which only the rename would refuse, is not rendered for.
TEST_F(MusicgenMain, RefusesWhatAnotherUserOwnsInASharedFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
    copyProgramForAnyone();
    const fs::path music = cwd() / "music.ogg", elsewhere = cwd().parent_path() / "elsewhere.ogg";
    const struct {
        const char* name;
        std::function<void()> plant;  // at music.ogg
        std::function<void()> caller;
        std::string err;
    } cases[] = {
        {"another user's link to root's file",
         [&] {
             std::ofstream(elsewhere) << "the previous music";
             fs::create_symlink(elsewhere, music);
             ASSERT_EQ(lchown(music.c_str(), 4321, 4321), 0);
         },
         {}, "the link music.ogg belongs to another user in a sticky folder that all may write"},
        {"root's file, the caller nobody", [&] { std::ofstream(music) << "the previous music"; }, becomeNobody,
         "it belongs to another user, in a sticky folder"},
    };
    ASSERT_EQ(chmod(cwd().c_str(), 01777), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(music);
        c.plant();
        const run r = musicgen({"music.ogg"}, c.caller);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "orvalis_musicgen: cannot replace music.ogg: " + c.err + "\n");
        EXPECT_EQ(r.out, "") << "nothing is rendered";
        EXPECT_TRUE(contents(fs::is_symlink(music) ? elsewhere : music) == "the previous music")
            << "the file is as it was";
        EXPECT_EQ(entries(cwd()), 1u) << "nothing is written beside it";
    }
}

// Interrupted while the music is rendered, once its output file exists, by
// a key, a kill or a closed terminal: the signal ends the run as it would
// without a handler, and the previous file is as it was, with nothing beside
// it.
TEST_F(MusicgenMain, AnInterruptedRunKeepsThePreviousOutput) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path music = cwd() / "music.ogg";
        std::ofstream(music) << "the previous music";
        const pid_t pid = start({"music.ogg"});
        ASSERT_GT(pid, 0);
        const bool created = eventually([&] { return entries(cwd()) == 2; });
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(created) << "no output file was created beside the previous one";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(contents(music), "the previous music");
        EXPECT_EQ(entries(cwd()), 1u) << "no temporary file is left";
        EXPECT_EQ(contents(out()), "") << "nothing is said to have been rendered";
    }
}

// A full disk, as a file size limit makes it: the write fails rather than
// the limit's signal ending the run, the failure is said, no summary
// follows it, and the previous file is as it was.
TEST_F(MusicgenMain, AFailedWriteKeepsThePreviousOutput) {
    renderAShortPiece();
    const fs::path music = cwd() / "music.ogg";
    std::ofstream(music) << "the previous music";
    const run r = musicgen({"music.ogg"}, [] {
        const rlimit size{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &size);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("orvalis_musicgen: write to music.ogg failed: ") + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(r.out, "") << "no summary after a failure";
    EXPECT_EQ(contents(music), "the previous music");
    EXPECT_EQ(entries(cwd()), 1u) << "no temporary file is left";
}

// A folder that the caller may write but not read cannot be synced for the
// new name: the music is in place all the same, and the run says what that
// risks and succeeds. As root, whom no folder's mode stops, the run is
// nobody's.
TEST_F(MusicgenMain, AFolderThatCannotBeSyncedStillGetsTheMusic) {
    renderAShortPiece();
    const std::string piece = shortPiece();
    const bool root = geteuid() == 0;
    if (root) {
        copyProgramForAnyone();
        ASSERT_EQ(chown(cwd().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(cwd().c_str(), 0300), 0);
    const run r = musicgen({"music.ogg"}, root ? becomeNobody : std::function<void()>{});
    ASSERT_EQ(chmod(cwd().c_str(), 0700), 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::string("orvalis_musicgen: replaced music.ogg, but its new name may not survive a ") +
                         "power loss: its folder cannot be synced to the disk: " + std::strerror(EACCES) + "\n");
    EXPECT_TRUE(r.out.starts_with("rendered ")) << r.out;
    EXPECT_TRUE(contents(cwd() / "music.ogg") == piece) << "the music is in place";
    EXPECT_EQ(entries(cwd()), 1u) << "no temporary file is left";
}

// The summary, held in the standard output's buffer until the stream is
// closed, cannot be written there: the run fails and says so, though the
// music is in place.
TEST_F(MusicgenMain, ASummaryThatCannotBeWrittenFailsTheRun) {
    renderAShortPiece();
    const std::string piece = shortPiece();
    const run r = musicgen({"music.ogg"}, [] {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, 1) < 0) _exit(127);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("orvalis_musicgen: write to the standard output failed: ") + std::strerror(ENOSPC) +
                         "\n");
    EXPECT_TRUE(contents(cwd() / "music.ogg") == piece) << "the music is in place";
}

TEST_F(MusicgenMain, DefaultSeedGivesTheCommittedMusic) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
    GTEST_SKIP() << "rendering takes minutes in this build; the optimised build checks it";
#endif
    const run r = musicgen({"music.ogg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string made = contents(cwd() / "music.ogg");
    EXPECT_TRUE(made == contents(MUSIC_PATH)) << "the generator no longer makes " MUSIC_PATH;
}

}  // namespace
