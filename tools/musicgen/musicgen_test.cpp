// The parts of the generator whose failures would not show in a listen:
// the limiter's guarantee, the encoder's stream settings, and an output that
// replaces its target only when whole.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dsp.h"
#include "ogg_writer.h"
#include "output_file.h"

// The C library's calls as the output makes them, seen by this program's own
// definitions, which take their place for the whole program.
namespace probe {
// When set, the next file created under a name that starts with it finds a
// link to `victim` at its name, as another user of a shared folder could
// have put there.
std::string plantAt;
std::string victim;
// The files synced and renamed, in order: "fsync <path>", "rename <from> <to>".
std::vector<std::string> calls;
// When set, the call it names fails with `failure` as its errno instead:
// "fsync file", "fsync folder", "open folder" or "fclose" (which closes the
// file all the same, as the C library's does when it fails).
std::string failing;
int failure = 0;
// The group of each file whose mode was changed, as it was then.
std::vector<gid_t> groupsAtModeChange;

// Whether the call named is to fail now; errno set when it is.
bool fails(const std::string& call) {
    if (failing != call) return false;
    errno = failure;
    return true;
}
}  // namespace probe

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if ((flags & O_CREAT) != 0 && !probe::plantAt.empty() && std::string(path).starts_with(probe::plantAt)) {
        probe::plantAt.clear();
        symlink(probe::victim.c_str(), path);
    }
    if ((flags & O_DIRECTORY) != 0 && probe::fails("open folder")) return -1;
    return openat(AT_FDCWD, path, flags, mode);
}

extern "C" int fsync(int fd) {
    char path[4096];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    probe::calls.push_back("fsync " + std::string(path, size_t(std::max<ssize_t>(length, 0))));
    struct stat status {};
    const bool folder = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    if (probe::fails(folder ? "fsync folder" : "fsync file")) return -1;
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int fclose(FILE* file) noexcept {
    static const auto library = reinterpret_cast<int (*)(FILE*)>(dlsym(RTLD_NEXT, "fclose"));
    const int closed = library(file);
    return probe::fails("fclose") ? EOF : closed;
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
    struct stat status {};
    if (fstat(fd, &status) == 0) probe::groupsAtModeChange.push_back(status.st_gid);
    return static_cast<int>(syscall(SYS_fchmod, fd, mode));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    probe::calls.push_back(std::string("rename ") + from + " " + to);
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace musicgen {
namespace {

Stereo tone(double seconds, double amplitude, double hz) {
    Stereo s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.frames(); ++i) {
        double x = amplitude * std::sin(2.0 * kPi * hz * double(i) / kRate);
        s.l[i] = float(x);
        s.r[i] = float(-0.5 * x);
    }
    return s;
}

double peak(const Stereo& s, size_t from, size_t to) {
    double p = 0.0;
    for (size_t i = from; i < to; ++i) p = std::max({p, double(std::fabs(s.l[i])), double(std::fabs(s.r[i]))});
    return p;
}

TEST(Limiter, NothingPassesTheCeilingAndQuietPartsAreUntouched) {
    Stereo s = tone(1.0, 0.3, 220.0);
    const Stereo original = s;
    // A loud burst in the middle, in the right channel only.
    for (size_t i = 24000; i < 26400; ++i) s.r[i] *= 12.0f;  // 1.8 at its peak
    double deepest = limit(s, 0.8, 0.004, 0.05);
    EXPECT_LE(peak(s, 0, s.frames()), 0.8 + 1e-6);
    EXPECT_LT(deepest, 0.5);
    // Before the look-ahead and well after the release the signal is as it was.
    const size_t before = 24000 - 400, after = 26400 + 48000 / 4;
    for (size_t i : {size_t(0), before / 2, before}) EXPECT_FLOAT_EQ(s.l[i], original.l[i]);
    EXPECT_NEAR(peak(s, after, s.frames()), peak(original, after, s.frames()), 0.01);
}

TEST(Limiter, GainChangesSmoothlyIntoAPeak) {
    // A step from silence-level to far over the ceiling must not turn into a
    // gain step: the reduction is spread over the look-ahead.
    Stereo s(4800);
    auto input = [](size_t i) { return i < 2400 ? 0.5f : 4.0f; };
    for (size_t i = 0; i < s.frames(); ++i) s.l[i] = s.r[i] = input(i);
    limit(s, 0.8, 0.004, 0.05);
    double biggestStep = 0.0;
    for (size_t i = 1; i < s.frames(); ++i) {
        double g0 = s.l[i - 1] / input(i - 1), g1 = s.l[i] / input(i);
        biggestStep = std::max(biggestStep, std::fabs(g1 - g0));
    }
    EXPECT_LT(biggestStep, 0.01);
    EXPECT_NEAR(s.l[4799], 0.8, 1e-6);
}

TEST(OggWriter, WritesTheStreamThePlayerExpects) {
    const auto path = std::filesystem::temp_directory_path() / "musicgen_test.ogg";
    Stereo s = tone(1.5, 0.5, 440.0);
    std::string error;
    ASSERT_TRUE(writeOggVorbis(path.string(), s, {}, error)) << error;

    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(path.string().c_str(), &vf), 0);
    vorbis_info* vi = ov_info(&vf, -1);
    EXPECT_EQ(vi->channels, 2);
    EXPECT_EQ(vi->rate, 48000);
    EXPECT_EQ(vi->bitrate_nominal, 192000);
    EXPECT_EQ(ov_pcm_total(&vf, -1), ogg_int64_t(s.frames()));
    EXPECT_EQ(ov_serialnumber(&vf, -1), OggSettings{}.serial);
    // The channels keep their own content: the right one is half the left, inverted.
    float** pcm;
    int section;
    double dot = 0.0, ll = 0.0;
    for (long n; (n = ov_read_float(&vf, &pcm, 4096, &section)) > 0;)
        for (long k = 0; k < n; ++k) {
            dot += double(pcm[0][k]) * pcm[1][k];
            ll += double(pcm[0][k]) * pcm[0][k];
        }
    EXPECT_NEAR(dot / ll, -0.5, 0.05);
    ov_clear(&vf);
    std::filesystem::remove(path);
}

TEST(OggWriter, ReportsAnUnwritablePath) {
    std::string error;
    EXPECT_FALSE(writeOggVorbis("/nonexistent-dir/x.ogg", tone(0.1, 0.1, 440.0), {}, error));
    EXPECT_FALSE(error.empty());
}

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t entries(const fs::path& dir) { return size_t(std::distance(fs::directory_iterator(dir), {})); }

// An empty directory of the test's own.
fs::path freshDir() {
    const fs::path dir = fs::temp_directory_path() / "musicgen_test_output";
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(ReplacingFile, TheTargetChangesOnlyWhenCommitted) {
    const struct {
        const char* name;
        bool before;        // the target exists, holding "previous"
        bool commit;
        std::string after;  // the target's content in the end; "" for none
    } cases[] = {
        {"committed over the previous file", true, true, "new"},
        {"committed, no file before", false, true, "new"},
        {"given up", true, false, "previous"},
        {"given up, no file before", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = freshDir(), target = dir / "out.ogg";
        if (c.before) std::ofstream(target) << "previous";
        {
            std::string error;
            const auto out = ReplacingFile::Create(target.string(), error);
            ASSERT_TRUE(out) << error;
            std::fputs("new", out->stream());
            EXPECT_EQ(entries(dir), c.before ? 2u : 1u) << "written beside the target";
            EXPECT_EQ(contents(target), c.before ? "previous" : "") << "the target, untouched meanwhile";
            if (c.commit) {
                EXPECT_TRUE(out->Commit(error)) << error;
            }
        }
        EXPECT_EQ(contents(target), c.after);
        EXPECT_EQ(entries(dir), c.after.empty() ? 0u : 1u) << "no temporary file is left";
    }
}

// Something that is no regular file, put at the target while the output is
// written, is left as it is.
TEST(ReplacingFile, AFailedReplaceLeavesTheTargetAndNoTemporaryFile) {
    const struct {
        const char* name;
        fs::file_type type;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a folder", fs::file_type::directory, [](const fs::path& p) { fs::create_directories(p / "inside"); }},
        {"a FIFO", fs::file_type::fifo, [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = freshDir(), target = dir / "out.ogg";
        std::string error;
        {
            const auto out = ReplacingFile::Create(target.string(), error);
            ASSERT_TRUE(out) << error;
            std::fputs("new", out->stream());
            c.make(target);
            EXPECT_FALSE(out->Commit(error));
        }
        EXPECT_EQ(error, "cannot replace " + target.string() + ": it is " + c.name + ", not a regular file");
        EXPECT_EQ(fs::symlink_status(target).type(), c.type);
        EXPECT_EQ(entries(dir), 1u);
    }
}

// Links are followed: the file they name is replaced, its temporary file
// beside it, and the links stay as they were.
TEST(ReplacingFile, ReplacesTheFileALinkNames) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // in the links' folder: a name, what it names
        bool before;  // the file named exists, holding "previous"
    } cases[] = {
        {"a link to a file in another folder", {{"out.ogg", "../files/out.ogg"}}, true},
        {"a link to a link", {{"out.ogg", "middle"}, {"middle", "../files/out.ogg"}}, true},
        {"a link to no file yet", {{"out.ogg", "../files/out.ogg"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = freshDir(), links = dir / "links", files = dir / "files";
        fs::create_directories(links);
        fs::create_directories(files);
        for (const auto& [name, named] : c.links) fs::create_symlink(named, links / name);
        if (c.before) std::ofstream(files / "out.ogg") << "previous";
        {
            std::string error;
            const auto out = ReplacingFile::Create((links / "out.ogg").string(), error);
            ASSERT_TRUE(out) << error;
            std::fputs("new", out->stream());
            EXPECT_EQ(entries(files), c.before ? 2u : 1u) << "written beside the file named";
            EXPECT_TRUE(out->Commit(error)) << error;
        }
        EXPECT_EQ(contents(files / "out.ogg"), "new");
        EXPECT_EQ(entries(files), 1u) << "no temporary file is left";
        for (const auto& [name, named] : c.links) {
            std::error_code error;
            EXPECT_EQ(fs::read_symlink(links / name, error), fs::path(named)) << name << ": the link stays";
        }
        EXPECT_EQ(entries(links), c.links.size());
    }
}

// A name as long as its folder allows still has its temporary file beside
// it, under a name cut short where the suffix would pass that limit.
TEST(ReplacingFile, ReplacesAFileWhoseNameIsAsLongAsAllowed) {
    const long limit = pathconf(freshDir().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 12);
    for (const long length : {limit - 12, limit - 1, limit}) {
        SCOPED_TRACE(std::to_string(length) + " bytes");
        const fs::path dir = freshDir(), target = dir / (std::string(size_t(length) - 4, 'a') + ".ogg");
        std::ofstream(target) << "previous";
        {
            std::string error;
            const auto out = ReplacingFile::Create(target.string(), error);
            ASSERT_TRUE(out) << error;
            std::fputs("new", out->stream());
            EXPECT_EQ(entries(dir), 2u) << "written beside the target";
            EXPECT_TRUE(out->Commit(error)) << error;
        }
        EXPECT_EQ(contents(target), "new");
        EXPECT_EQ(entries(dir), 1u) << "no temporary file is left";
    }
}

TEST(ReplacingFile, RefusesLinksThatNameEachOther) {
    const fs::path dir = freshDir();
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    std::string error;
    EXPECT_FALSE(ReplacingFile::Create((dir / "a").string(), error));
    EXPECT_EQ(error, "cannot replace " + (dir / "a").string() + ": " + std::strerror(ELOOP));
    EXPECT_TRUE(fs::is_symlink(dir / "a") && fs::is_symlink(dir / "b"));
    EXPECT_EQ(entries(dir), 2u);
}

// In a folder that all may write, with the sticky bit, a link is followed
// only when it is the caller's or the folder owner's, wherever it is on the
// way to the file; any other is refused before anything is written.
TEST(ReplacingFile, FollowsALinkInASharedFolderOnlyWhenItsOwnerIsTrusted) {
    constexpr uid_t kOther = 4321;
    const uid_t caller = geteuid();
    const struct {
        const char* name;
        mode_t mode;  // of the folder that holds the link to the file
        uid_t folderOwner, linkOwner;
        bool throughAnotherLink;  // reached through a link of the caller's in a folder of its own
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", 01777, caller, kOther, false, false},
        {"reached through a trusted link", 01777, caller, kOther, true, false},
        {"the caller's own link", 01777, caller, caller, false, true},
        {"the folder owner's link", 01777, kOther, kOther, false, true},
        {"a folder without the sticky bit", 0777, caller, kOther, false, true},
        {"a sticky folder that not all may write", 01775, caller, kOther, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = freshDir(), shared = dir / "shared", files = dir / "files", links = dir / "links";
        for (const fs::path& folder : {shared, files, links}) fs::create_directories(folder);
        std::ofstream(files / "out.ogg") << "previous";
        fs::create_symlink("../files/out.ogg", shared / "out.ogg");
        fs::create_symlink("../shared/out.ogg", links / "out.ogg");
        if (lchown((shared / "out.ogg").c_str(), c.linkOwner, c.linkOwner) != 0 ||
            chown(shared.c_str(), c.folderOwner, c.folderOwner) != 0) {
            GTEST_SKIP() << "files cannot be given to another user here: " << std::strerror(errno);
        }
        ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
        const fs::path target = c.throughAnotherLink ? links / "out.ogg" : shared / "out.ogg";
        std::string error;
        {
            const auto out = ReplacingFile::Create(target.string(), error);
            EXPECT_EQ(bool(out), c.followed) << error;
            if (out) {
                std::fputs("new", out->stream());
                EXPECT_TRUE(out->Commit(error)) << error;
            }
        }
        const std::string link = (c.throughAnotherLink ? links / "../shared/out.ogg" : target).string();
        if (!c.followed) {
            EXPECT_EQ(error, "cannot replace " + target.string() + ": the link " + link +
                                 " belongs to another user in a sticky folder that all may write");
        }
        EXPECT_EQ(contents(files / "out.ogg"), c.followed ? "new" : "previous");
        EXPECT_EQ(entries(files), 1u) << "nothing is left beside the file";
    }
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// This thread's effective capabilities less one until the end of the scope;
// the permitted ones keep it, so that it comes back.
class WithoutCapability {
public:
    explicit WithoutCapability(int capability) {
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(saved_), std::end(saved_), lowered);
        lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    WithoutCapability(const WithoutCapability&) = delete;
    WithoutCapability& operator=(const WithoutCapability&) = delete;
    ~WithoutCapability() {
        if (lowered_) syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3]{};
    bool lowered_ = false;
};

// The new file has the old one's mode, but for setuid and setgid, and, where
// this process may give it, its owner; a file new to its folder has the mode
// the umask leaves. So too for root that may give files away but may not act
// as any file's owner, as in some containers. The old file's group has its
// permissions before the mode is changed, so that they never reach another
// group, even for a moment.
TEST(ReplacingFile, TheNewFileKeepsTheOldOnesModeAndOwner) {
    const mode_t umaskBefore = umask(022);
    const struct {
        std::optional<mode_t> before;  // none: no file before
        mode_t after;
    } cases[] = {{0600, 0600}, {0640, 0640}, {0755, 0755}, {04755, 0755}, {02750, 0750},
                 {06711, 0711}, {01644, 01644}, {std::nullopt, 0644}};
    for (const bool anyOwner : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(anyOwner ? "" : "without CAP_FOWNER, ") +
                         (c.before ? octal(*c.before) : "no file before"));
            const fs::path dir = freshDir(), target = dir / "out.ogg";
            bool owned = false;  // the file before belongs to someone else
            if (c.before) {
                std::ofstream(target) << "previous";
                // In this order: a change of owner drops setuid and setgid.
                owned = chown(target.c_str(), 4321, 4322) == 0;
                ASSERT_EQ(chmod(target.c_str(), *c.before), 0);
            }
            {
                std::optional<WithoutCapability> limited;
                if (!anyOwner) limited.emplace(CAP_FOWNER);
                probe::groupsAtModeChange.clear();
                std::string error;
                const auto out = ReplacingFile::Create(target.string(), error);
                ASSERT_TRUE(out) << error;
                std::fputs("new", out->stream());
                EXPECT_TRUE(out->Commit(error)) << error;
            }
            struct stat status {};
            ASSERT_EQ(stat(target.c_str(), &status), 0);
            EXPECT_EQ(contents(target), "new");
            EXPECT_EQ(octal(status.st_mode & 07777), octal(c.after));
            if (owned) {
                EXPECT_EQ(status.st_uid, 4321u);
                EXPECT_EQ(status.st_gid, 4322u);
                EXPECT_EQ(probe::groupsAtModeChange, std::vector<gid_t>{4322}) << "the groups when the mode changed";
            }
        }
    }
    umask(umaskBefore);
}

// A name taken between the choice of the temporary name and the file's
// creation is never written through: the output is not created.
TEST(ReplacingFile, NeverWritesThroughWhatIsAtTheTemporaryName) {
    const fs::path dir = freshDir(), target = dir / "out.ogg", victim = dir / "victim";
    std::ofstream(victim) << "the victim's bytes";
    probe::plantAt = target.string() + ".";
    probe::victim = victim.string();
    std::string error;
    {
        const auto out = ReplacingFile::Create(target.string(), error);
        EXPECT_TRUE(probe::plantAt.empty()) << "no file was created beside the target";
        probe::plantAt.clear();
        EXPECT_FALSE(out);
        if (out) {  // on as a run would go, to show where its bytes went
            std::fputs("new", out->stream());
            out->Commit(error);
        }
    }
    EXPECT_EQ(error, "cannot create a file in " + dir.string() + ": " + std::strerror(EEXIST));
    EXPECT_EQ(contents(victim), "the victim's bytes");
    EXPECT_EQ(entries(dir), 2u) << "the link is left to whoever made it";
}

// The steps after the last write. Until the rename a failure leaves the
// target as it was; after it the file is in place, and a folder that cannot
// be synced only means that its new name may not survive a power loss,
// while a sync that fails is a failure.
TEST(ReplacingFile, SaysWhatAFailureAfterTheLastWriteLeaves) {
    const fs::path dir = freshDir(), target = dir / "out.ogg";
    const std::string failedWrite = "write to " + target.string() + " failed: ";
    const std::string unsynced = "replaced " + target.string() + ", but its new name may not survive a power loss: " +
                                 "its folder cannot be synced to the disk: ";
    const std::string failedSync = "replaced " + target.string() + " but cannot sync its folder to the disk: ";
    const struct {
        const char* step;
        int failure;
        bool committed;
        std::string error, warning;  // without the reason
        const char* after;          // the target's content
    } cases[] = {
        {"fsync file", EIO, false, failedWrite, "", "previous"},
        {"fclose", EIO, false, failedWrite, "", "previous"},
        {"open folder", EACCES, true, "", unsynced, "new"},
        {"fsync folder", EINVAL, true, "", unsynced, "new"},
        {"fsync folder", EROFS, true, "", unsynced, "new"},
        {"fsync folder", ENOTSUP, true, "", unsynced, "new"},
        {"fsync folder", EIO, false, failedSync, "", "new"},
        {"fsync folder", ENOSPC, false, failedSync, "", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + ": " + std::strerror(c.failure));
        std::ofstream(target) << "previous";
        std::string error, warning;
        {
            const auto out = ReplacingFile::Create(target.string(), error);
            ASSERT_TRUE(out) << error;
            std::fputs("new", out->stream());
            probe::failing = c.step;
            probe::failure = c.failure;
            EXPECT_EQ(out->Commit(error), c.committed);
            probe::failing.clear();
            warning = out->warning();
        }
        const std::string reason = std::strerror(c.failure);
        EXPECT_EQ(error, c.error.empty() ? "" : c.error + reason);
        EXPECT_EQ(warning, c.warning.empty() ? "" : c.warning + reason);
        EXPECT_EQ(contents(target), c.after);
        EXPECT_EQ(entries(dir), 1u) << "no temporary file is left";
    }
}

// The new name is on the disk too, not only the new bytes: the folder of the
// file replaced, through a link too, is synced after the rename.
TEST(ReplacingFile, SyncsTheFolderAfterTheRename) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "through a link in another folder" : "the file itself");
        const fs::path dir = freshDir(), files = dir / "files", target = linked ? dir / "link" : files / "out.ogg";
        fs::create_directories(files);
        if (linked) fs::create_symlink("files/out.ogg", target);
        std::string error;
        const auto out = ReplacingFile::Create(target.string(), error);
        ASSERT_TRUE(out) << error;
        std::fputs("new", out->stream());
        probe::calls.clear();
        EXPECT_TRUE(out->Commit(error)) << error;
        std::string calls;
        for (const std::string& call : probe::calls) calls += call + "\n";
        const auto renamed = std::find_if(probe::calls.begin(), probe::calls.end(),
                                          [](const std::string& call) { return call.starts_with("rename "); });
        const bool synced =
            std::find(renamed, probe::calls.end(), "fsync " + fs::canonical(files).string()) != probe::calls.end();
        EXPECT_TRUE(synced) << "the calls:\n" << calls;
    }
}

}  // namespace
}  // namespace musicgen
