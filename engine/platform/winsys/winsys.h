// What the window and GL need of the operating system beneath GLFW: the
// system's GL library and the display connection. Each system has its own
// implementation file (winsys_linux.cpp, winsys_win32.cpp); only programs
// that open a window link it.
#pragma once

struct GLFWwindow;

namespace winsys {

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

// How the display was lost: the display server is gone or has closed the
// connection, or another program destroyed the window.
enum class DisplayLoss { Connection, Window };

// Called when the display is lost for `window`. It runs on the thread that
// found out, must not use the window system or GL again, and ends the
// process; should it return, the process ends at once with status 1. A loss
// while it runs ends the process at once too. The window system's other
// errors keep their usual handling. Windows has no such connection and never
// calls it.
using DisplayLostHandler = void (*)(DisplayLoss);
void SetDisplayLostHandler(GLFWwindow* window, DisplayLostHandler handler);

}  // namespace winsys
