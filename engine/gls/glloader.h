// The system's GL library, as the entry-point loader of glapi.cpp needs it:
// opened by name, asked for addresses, released. One implementation file per
// system (glloader_linux.cpp, glloader_win32.cpp); private to module gls, and
// nothing of the window system.
#pragma once

namespace gls::glloader {

// "libGL.so.1" on Linux, "opengl32.dll" on Windows.
extern const char* const kSystemLibrary;

// Loads a GL library by name. False when it cannot be loaded.
bool Open(const char* name);

// The address of a GL entry point of the library opened last: the context's
// own lookup first, the library's exports as the fall-back; null when
// neither has it. Call with the context current.
void* ProcAddress(const char* name);

// Called once the entry points are fetched: the loader's own reference to
// the library is no longer needed.
void Release();

// What a context's lookup answered, as an address: null for the answers
// that some Windows drivers give for a name they lack (1, 2, 3 and -1).
void* ContextAnswer(void* answer);

}  // namespace gls::glloader
