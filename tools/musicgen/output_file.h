// An output file that replaces its target only once it is whole: written
// under a temporary name beside the file the target names (through its
// links, which stay), synced to the disk, then renamed over that file with
// its mode less setuid and setgid and, where this process may give it, its
// owner; the folder is synced then for the new name. Only a regular file is
// replaced: anything else there is refused when the output is created and
// again before the rename. In a sticky folder that all may write, the links
// it reads itself (the target's name and each link that name leads to) are
// followed only when they are this process's user's or the folder owner's,
// while links among the folders on the way are the kernel's to follow; and
// in any sticky folder, another user's file that this process may not
// replace is refused when the output is created. Until then the file stays
// as it was; a failure, a destruction before Commit, SIGINT, SIGTERM, SIGHUP
// and SIGQUIT remove the temporary file, and a write past the file size
// limit fails as on a full disk. One at a time.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace musicgen {

class ReplacingFile {
public:
    // Creates the temporary file; null with `error` set when it cannot, or
    // the target is refused.
    static std::unique_ptr<ReplacingFile> Create(const std::string& target, std::string& error);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    std::FILE* stream() const { return file_.get(); }
    // Syncs and closes the file, then renames it over the target and syncs
    // the folder; false with `error` set on failure.
    bool Commit(std::string& error);
    // After a Commit that succeeded, why the new name may not survive a
    // power loss, if it may not: the folder cannot be synced (a folder this
    // process may only write, a file system that syncs no folder).
    const std::string& warning() const { return warning_; }

private:
    ReplacingFile(std::string target, std::string replaced, std::string temporary);

    std::string target_;     // as given, for the messages
    std::string replaced_;   // the file it names through its links
    std::string temporary_;  // beside that file
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
    bool holdsTemporary_ = false;  // created, not yet renamed
    std::string warning_;
};

}  // namespace musicgen
