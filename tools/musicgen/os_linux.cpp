#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "os.h"

namespace musicgen::os {
namespace {

// Lock-free, so that the handler may read it.
std::atomic<const char*> removedOnInterrupt{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// Runs once: the default action is back when it returns, and the signal,
// raised again, then ends the process.
extern "C" void onInterrupt(int signal) {
    if (const char* path = removedOnInterrupt.load()) unlink(path);
    raise(signal);
}

}  // namespace

bool SyncToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

void RemoveOnInterrupt(const char* path) {
    removedOnInterrupt.store(path);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = onInterrupt;
        handler.sa_flags = SA_RESETHAND;
        sigemptyset(&handler.sa_mask);
        sigaction(signal, &handler, nullptr);
    }
}

void KeepOnInterrupt() { removedOnInterrupt.store(nullptr); }

}  // namespace musicgen::os
