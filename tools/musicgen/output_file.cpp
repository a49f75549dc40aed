#include "output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace musicgen {
namespace {

// Beside the target, so that the rename stays on its file system; random,
// so that two runs do not write into one file.
std::string temporaryName(const std::string& target) {
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(random()));
    return target + suffix;
}

// The folder that holds `path`, as the user would name it.
std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Why a regular file cannot take the place of what is at `path`; "" when it
// can: a regular file is there, or nothing (then creating or renaming says
// what is wrong with the folder).
std::string whyNotReplaceable(const std::string& path) {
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
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return "";
    for (const auto& kind : kKinds) {
        if ((status.st_mode & S_IFMT) == kind.type) return std::string("it is ") + kind.name + ", not a regular file";
    }
    return "it is not a regular file";
}

// The signals that end a run from outside: a key, a kill, a closed terminal.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The temporary file that they remove; lock-free, so that the
// handler may read it.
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

// Flushes the stream and writes what it holds through to the disk; false,
// with errno set, on failure.
bool syncToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

}  // namespace

ReplacingFile::ReplacingFile(std::string target, std::string temporary)
    : target_(std::move(target)), temporary_(std::move(temporary)) {}

std::unique_ptr<ReplacingFile> ReplacingFile::Create(const std::string& target, std::string& error) {
    if (const std::string why = whyNotReplaceable(target); !why.empty()) {
        error = "cannot replace " + target + ": " + why;
        return nullptr;
    }
    std::unique_ptr<ReplacingFile> file(new ReplacingFile(target, temporaryName(target)));
    // Before the file exists, so that no moment leaves it behind.
    removeOnInterrupt(file->temporary_.c_str());
    // A write past the file size limit then fails, and the failure removes
    // the file, instead of the limit's signal ending the process.
    signal(SIGXFSZ, SIG_IGN);
    file->file_.reset(std::fopen(file->temporary_.c_str(), "wb"));
    if (!file->file_) {
        error = "cannot create a file in " + folderOf(target) + ": " + std::strerror(errno);
        return nullptr;
    }
    return file;
}

ReplacingFile::~ReplacingFile() {
    if (committed_) return;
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
    std::string why = whyNotReplaceable(target_);
    if (why.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) why = std::strerror(errno);
    if (!why.empty()) {
        error = "cannot replace " + target_ + ": " + why;
        return false;
    }
    committed_ = true;
    keepOnInterrupt();
    return true;
}

}  // namespace musicgen
