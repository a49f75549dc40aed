#include "output_file.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>

namespace musicgen {
namespace {

namespace fs = std::filesystem;

// The folder that holds `path`, as the user would name it.
std::string folderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Beside the file replaced, so that the rename stays on its file system;
// random, so that two runs do not write into one file. The file's name, cut
// short where the suffix would take it past its folder's limit on a name.
std::string temporaryName(const std::string& replaced) {
    std::random_device random;
    char suffix[16];
    const size_t suffixLength =
        size_t(std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(random())));
    const long limit = pathconf(folderOf(replaced).c_str(), _PC_NAME_MAX);
    const size_t longest = limit > 0 ? size_t(limit) : size_t(NAME_MAX);
    const size_t name = fs::path(replaced).filename().string().size();
    const size_t cut = name + suffixLength > longest ? std::min(name, name + suffixLength - longest) : 0;
    return replaced.substr(0, replaced.size() - cut) + suffix;
}

// Whether `folder` is one in which anyone may make a name but only its
// owner may take it away: what is there may be another user's.
bool isShared(const struct stat& folder) {
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// Why the link at `link` is not followed, "" when it is. In a shared folder
// only the caller's own links and the folder owner's are, as a kernel that
// protects links follows them, so that another user cannot point a name the
// caller writes to at the caller's files.
std::string whyNotFollowed(const std::string& link) {
    struct stat status {}, folder {};
    if (lstat(link.c_str(), &status) != 0 || stat(folderOf(link).c_str(), &folder) != 0) return std::strerror(errno);
    if (!isShared(folder) || status.st_uid == geteuid() || status.st_uid == folder.st_uid) return "";
    return "the link " + link + " belongs to another user in a sticky folder that all may write";
}

// The file that `path` names through its symbolic links, which then stay
// links; a relative link counts from its own folder. Why it cannot be
// followed, "" when it can: a link that is not followed, or more links in
// a row than the system itself follows.
std::string followLinks(std::string& path) {
    constexpr int kMostLinks = 40;
    for (int links = 0; links <= kMostLinks; ++links) {
        std::error_code unreadable;
        const fs::path named = fs::read_symlink(path, unreadable);
        // Not a link, or nothing there: creating or renaming says what is wrong.
        if (unreadable) return "";
        if (std::string why = whyNotFollowed(path); !why.empty()) return why;
        path = (fs::path(path).parent_path() / named).string();  // an absolute one as it is
    }
    return std::strerror(ELOOP);
}

// Whether this process may act as the owner of any file, as it must to
// replace another user's file in a sticky folder. When it cannot tell, as
// if it may: the rename then decides.
bool actsAsAnyOwner() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, capabilities) != 0) return true;
    return (capabilities[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// Why this process may not rename another file over `replaced`, which
// `status` describes, "" when it may: in a sticky folder only the file's
// owner and the folder's may, which the rename would say only after the
// rendering.
std::string whyNotOurs(const std::string& replaced, const struct stat& status) {
    struct stat folder {};
    if (stat(folderOf(replaced).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return "";
    const uid_t caller = geteuid();
    if (status.st_uid == caller || folder.st_uid == caller || actsAsAnyOwner()) return "";
    return "it belongs to another user, in a sticky folder";
}

// Why a regular file cannot take the place of what `status` describes; ""
// when it can: a regular file is there, or nothing (null).
std::string whyNotReplaceable(const struct stat* status) {
    static constexpr struct {
        mode_t type;
        const char* name;
    } kKinds[] = {
        {S_IFDIR, "a folder"},
        {S_IFCHR, "a character device"},
        {S_IFBLK, "a block device"},
        {S_IFIFO, "a FIFO"},
        {S_IFSOCK, "a socket"},
        {S_IFLNK, "a symbolic link"},
    };
    if (status == nullptr || S_ISREG(status->st_mode)) return "";
    for (const auto& kind : kKinds) {
        if ((status->st_mode & S_IFMT) == kind.type) return std::string("it is ") + kind.name + ", not a regular file";
    }
    return "it is not a regular file";
}

// What is at `path` itself, not through a link; false when nothing is (or
// it cannot be seen: creating or renaming then says why).
bool statusOf(const std::string& path, struct stat& status) { return lstat(path.c_str(), &status) == 0; }

// The signals that end a run from outside: a key, a kill, a closed terminal.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The temporary file that they remove; lock-free, so that the handler may
// read it.
std::atomic<const char*> removedOnInterrupt{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// Runs once: the default action is back when it returns, and the signal,
// raised again, then ends the process.
extern "C" void onInterrupt(int signal) {
    if (const char* path = removedOnInterrupt.load()) unlink(path);
    raise(signal);
}

// From now on the interrupting signals remove the file at `path`, which must
// stay valid, before they end the process as they would have; a signal the
// process ignores stays ignored.
void removeOnInterrupt(const char* path) {
    removedOnInterrupt.store(path);
    for (int signal : kInterrupts) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = onInterrupt;
        handler.sa_flags = SA_RESETHAND;
        sigemptyset(&handler.sa_mask);
        sigaction(signal, &handler, nullptr);
    }
}

void keepOnInterrupt() { removedOnInterrupt.store(nullptr); }

// Creates the file at `path`, where nothing may be yet: whatever is there,
// even a link, is never opened. Once it exists, the interrupting signals
// remove it; they wait meanwhile, so that they neither leave it behind nor
// remove what another put there. -1 with errno set on failure.
int createRemovedOnInterrupt(const char* path, mode_t mode) {
    sigset_t interrupts, before;
    sigemptyset(&interrupts);
    for (int signal : kInterrupts) sigaddset(&interrupts, signal);
    sigprocmask(SIG_BLOCK, &interrupts, &before);
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    const int reason = errno;
    if (fd >= 0) removeOnInterrupt(path);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = reason;
    return fd;
}

// Gives the file at `fd`, this process's own, the mode of `old` (the
// permissions and the sticky bit, never setuid or setgid, which would make
// the music run as its owner) and, where this process may, its group and
// owner; else they stay the process's. In this order: the group, so that the
// group's permissions do not reach this process's group on the way; the
// mode while the file is still this process's, as a process that may not act
// as any file's owner needs; then the owner. False, with errno set, on
// failure.
bool giveModeAndOwner(int fd, const struct stat& old) {
    constexpr mode_t kKept = S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO;
    const auto given = [](int changed) { return changed == 0 || errno == EPERM; };
    return given(fchown(fd, uid_t(-1), old.st_gid)) && fchmod(fd, old.st_mode & kKept) == 0 &&
           given(fchown(fd, old.st_uid, gid_t(-1)));
}

// Flushes the stream and writes what it holds through to the disk; false,
// with errno set, on failure.
bool syncToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

// How a folder's sync ended: its entries are on the disk; they may not be,
// since the folder cannot be opened for it (a folder this process may only
// write) or its file system syncs no folder; or the sync failed.
enum class FolderSync { done, notPossible, failed };

// The folder's entries, so that a new name in it survives a power loss as
// the file's bytes do; errno set when not done.
FolderSync syncFolderToDisk(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FolderSync::notPossible;
    const bool synced = fsync(fd) == 0;
    const int reason = errno;
    close(fd);
    errno = reason;
    if (synced) return FolderSync::done;
    // What fsync says of a file that cannot be synced; anything else, an
    // I/O error above all, may have lost the new name.
    return reason == EINVAL || reason == EROFS || reason == ENOTSUP ? FolderSync::notPossible : FolderSync::failed;
}

// Syncs the folder of `replaced`, just renamed; false with `error` set when
// the sync failed, true with `warning` set when it cannot be done.
bool syncNewName(const std::string& replaced, std::string& error, std::string& warning) {
    const FolderSync synced = syncFolderToDisk(folderOf(replaced));
    if (synced == FolderSync::done) return true;
    const std::string why = std::strerror(errno);
    if (synced == FolderSync::failed) {
        error = "replaced " + replaced + " but cannot sync its folder to the disk: " + why;
        return false;
    }
    warning = "replaced " + replaced + ", but its new name may not survive a power loss: its folder cannot be " +
              "synced to the disk: " + why;
    return true;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target, std::string replaced, std::string temporary)
    : target_(std::move(target)), replaced_(std::move(replaced)), temporary_(std::move(temporary)) {}

std::unique_ptr<ReplacingFile> ReplacingFile::Create(const std::string& target, std::string& error) {
    std::string replaced = target;
    if (const std::string why = followLinks(replaced); !why.empty()) {
        error = "cannot replace " + target + ": " + why;
        return nullptr;
    }
    struct stat old {};
    const bool exists = statusOf(replaced, old);
    std::string why = whyNotReplaceable(exists ? &old : nullptr);
    if (why.empty() && exists) why = whyNotOurs(replaced, old);
    if (!why.empty()) {
        error = "cannot replace " + replaced + ": " + why;
        return nullptr;
    }
    // A write past the file size limit then fails, and the failure removes
    // the file, instead of the limit's signal ending the process.
    signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<ReplacingFile> file(new ReplacingFile(target, replaced, temporaryName(replaced)));
    // Readable by no one else until it has the old file's mode.
    const int fd = createRemovedOnInterrupt(file->temporary_.c_str(), exists ? 0600 : 0666);
    if (fd < 0) {
        error = "cannot create a file in " + folderOf(replaced) + ": " + std::strerror(errno);
        return nullptr;
    }
    file->holdsTemporary_ = true;  // from here on a failure removes it
    file->file_.reset(fdopen(fd, "wb"));
    if (!file->file_) {
        const int reason = errno;
        close(fd);
        errno = reason;
    }
    if (!file->file_ || (exists && !giveModeAndOwner(fd, old))) {
        error = "cannot create a file in " + folderOf(replaced) + ": " + std::strerror(errno);
        return nullptr;
    }
    return file;
}

ReplacingFile::~ReplacingFile() {
    if (!holdsTemporary_) return;
    file_.reset();
    std::remove(temporary_.c_str());
    keepOnInterrupt();
}

bool ReplacingFile::Commit(std::string& error) {
    int reason = 0;
    if (!syncToDisk(file_.get())) reason = errno;
    if (std::fclose(file_.release()) != 0 && reason == 0) reason = errno;
    if (reason != 0) {
        error = "write to " + target_ + " failed: " + std::strerror(reason);
        return false;
    }
    // Again: something else may have come to the target while the music was
    // rendered.
    struct stat now {};
    std::string why = whyNotReplaceable(statusOf(replaced_, now) ? &now : nullptr);
    if (why.empty() && std::rename(temporary_.c_str(), replaced_.c_str()) != 0) why = std::strerror(errno);
    if (!why.empty()) {
        error = "cannot replace " + replaced_ + ": " + why;
        return false;
    }
    holdsTemporary_ = false;
    keepOnInterrupt();
    return syncNewName(replaced_, error, warning_);
}

}  // namespace musicgen
