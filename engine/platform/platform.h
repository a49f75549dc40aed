// What the engine needs of the operating system, behind one interface: each
// system has its own implementation file (platform_linux.cpp,
// platform_win32.cpp) and the build compiles exactly one of them.
#pragma once

namespace platform {

// The system's OpenGL library: "libGL.so.1" on Linux, "opengl32.dll" on Windows.
extern const char* const kSystemGLLibrary;

// Loads an OpenGL library by name. False when it cannot be loaded.
bool OpenGLLibrary(const char* name);

// The address of a GL entry point of the library opened last: the context's
// own lookup first, the library's exports as the fall-back; null when
// neither has it. Call with the context current.
void* GLProcAddress(const char* name);

// Called once the entry points are fetched. Windows frees the library (the
// context keeps its functions loaded); Linux keeps it, as the fall-back
// addresses point into it.
void ReleaseGLLibrary();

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

// Called when the connection to the display is lost: the display server is
// gone or has closed the connection. It runs on the thread that found out,
// must not use the window system or GL again, and ends the process; should it
// return, the process ends at once with status 1. A loss while it runs ends
// the process at once too. Windows has no such connection and never calls it.
using DisplayLostHandler = void (*)();
void SetDisplayLostHandler(DisplayLostHandler handler);

// Standard output carries the bytes as written, for programs that write
// binary data there (Windows would turn "\n" into "\r\n").
void UseBinaryStandardOutput();

}  // namespace platform
