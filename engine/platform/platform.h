// What programs need of the operating system beyond the window and GL
// (those are in gls and window): processes, standard streams, the command
// line and disk files. Each system has its own implementation file
// (platform_linux.cpp, platform_win32.cpp) and the build compiles exactly one
// of them. It links nothing beyond the C and C++ runtimes and the system's
// base libraries, so that a tool that draws nothing loads nothing for it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The number of processor cores this process may run on (its affinity
// mask, which `taskset` narrows), at least 1.
unsigned UsableCores();

// Ends the process at once with the given status: no destructors or exit
// handlers run. Flush what must reach the console first.
[[noreturn]] void ExitNow(int status);

// Opens the null device on each of the standard descriptors 0, 1 and 2 that
// is closed, so that no file opened later (the display connection among
// them) takes its number and receives what is meant for the console. Call
// first in main, before anything opens a file.
void ReopenClosedStandardStreams();

// For a program whose standard streams carry only its log: the closed ones
// get the null device (ReopenClosedStandardStreams), and a write to a pipe
// whose reader has gone fails like any other write instead of ending the
// process. On Linux that is SIGPIPE ignored, for the whole process and for
// the programs it starts, which inherit it. Call first in main. A tool
// whose output is its work keeps the usual end of a filter and does not
// call it.
void UseStandardStreamsForLogOnly();

// A write past the process's file-size limit (ulimit -f) fails with EFBIG,
// "File too large", like any other failed write, instead of ending the
// process with a core dump (Linux ignores SIGXFSZ; Windows has no such
// limit). Call first in main.
void FailWritesPastFileSizeLimit();

// Standard output carries the bytes as written, for programs that write
// binary data there (Windows would turn "\n" into "\r\n").
void UseBinaryStandardOutput();

// The program's arguments after its name, as UTF-8 text: `argv` on Linux;
// on Windows the wide-character command line, so that names outside the
// ANSI code page arrive intact (`argc` and `argv` are not used there).
std::vector<std::string> Arguments(int argc, char** argv);

// Opens a disk file named in UTF-8 for reading in binary mode (the
// wide-character calls on Windows). Null on failure with errno set; a
// directory fails on every system alike, with EISDIR.
std::FILE* OpenForReading(const std::string& path);

// Whether an open file is a regular file, whose size its end tells; false
// for devices, pipes and the like.
bool IsRegularFile(std::FILE* file);

}  // namespace platform
