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

// Ends the process at once with the given status: no destructors or exit
// handlers run. Flush what must reach the console first.
[[noreturn]] void ExitNow(int status);

}  // namespace platform
