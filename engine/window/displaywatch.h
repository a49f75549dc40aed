// The watch for the display's loss under the window, one implementation file
// per system (displaywatch_linux.cpp, displaywatch_win32.cpp); private to
// module window. See WatchDisplayConnection and
// GlfwWindow::WatchDisplay.
#pragma once

#include "window/glfw.h"

namespace window::displaywatch {

// The connection's part, which needs no window: from now on its loss calls
// `handler`, and so do errors naming the window while it is made; the
// window system's other errors keep their usual handling, but its default
// ends the process at once, before any static object goes.
void StartConnection(DisplayLostHandler handler);
// GLFW's connection is open and the window about to be made on it: until
// StartWindow, errors about the connection's own windows and drawables name
// the window.
void WindowBeingMade();
// The window's part: from now on errors naming `window`, and only those,
// call the handler too.
void StartWindow(GLFWwindow* window);
// Its owner destroys the window: errors that name it no longer mean that
// another program did.
void Stop();

}  // namespace window::displaywatch
