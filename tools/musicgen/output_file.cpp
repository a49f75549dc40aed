#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "os.h"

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

}  // namespace

ReplacingFile::ReplacingFile(std::string target, std::string temporary)
    : target_(std::move(target)), temporary_(std::move(temporary)) {}

std::unique_ptr<ReplacingFile> ReplacingFile::Create(const std::string& target, std::string& error) {
    std::unique_ptr<ReplacingFile> file(new ReplacingFile(target, temporaryName(target)));
    // Before the file exists, so that no moment leaves it behind.
    os::RemoveOnInterrupt(file->temporary_.c_str());
    file->file_.reset(std::fopen(file->temporary_.c_str(), "wb"));
    if (!file->file_) {
        error = "cannot open " + target + " for writing: " + std::strerror(errno);
        return nullptr;
    }
    return file;
}

ReplacingFile::~ReplacingFile() {
    if (committed_) return;
    file_.reset();
    std::remove(temporary_.c_str());
    os::KeepOnInterrupt();
}

bool ReplacingFile::Commit(std::string& error) {
    int reason = 0;
    if (!os::SyncToDisk(file_.get())) reason = errno;
    if (std::fclose(file_.release()) != 0 && reason == 0) reason = errno;
    if (reason != 0) {
        error = "write to " + target_ + " failed: " + std::strerror(reason);
        return false;
    }
    std::error_code renamed;
    std::filesystem::rename(temporary_, target_, renamed);
    if (renamed) {
        error = "cannot replace " + target_ + ": " + renamed.message();
        return false;
    }
    committed_ = true;
    os::KeepOnInterrupt();
    return true;
}

}  // namespace musicgen
