#include <io.h>

#include <atomic>
#include <csignal>

#include "os.h"

namespace musicgen::os {
namespace {

std::atomic<const char*> removedOnInterrupt{nullptr};

// Windows runs it on a thread of its own; the default action, restored and
// raised again, ends the process.
extern "C" void onInterrupt(int signal) {
    if (const char* path = removedOnInterrupt.load()) _unlink(path);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

bool SyncToDisk(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

void RemoveOnInterrupt(const char* path) {
    removedOnInterrupt.store(path);
    for (int signal : {SIGINT, SIGTERM}) {
        if (std::signal(signal, onInterrupt) == SIG_IGN) std::signal(signal, SIG_IGN);
    }
}

void KeepOnInterrupt() { removedOnInterrupt.store(nullptr); }

}  // namespace musicgen::os
