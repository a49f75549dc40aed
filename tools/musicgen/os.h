// What the generator needs of the operating system, one file per system
// (os_linux.cpp, os_win32.cpp): a file synced to the disk, and a file
// removed when SIGINT or SIGTERM ends the process.
#pragma once

#include <cstdio>

namespace musicgen::os {

// Flushes the stream and writes what it holds through to the disk; false,
// with errno set, on failure.
bool SyncToDisk(std::FILE* file);

// From now on SIGINT and SIGTERM remove the file at `path`, which must stay
// valid, before they end the process as they would have; a signal the
// process ignores stays ignored. One path at a time.
void RemoveOnInterrupt(const char* path);
// The signals leave the file alone again.
void KeepOnInterrupt();

}  // namespace musicgen::os
