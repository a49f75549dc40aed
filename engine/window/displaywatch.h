// The watch for the display's loss under the window, one implementation file
// per system (displaywatch_linux.cpp, displaywatch_win32.cpp); private to
// module window. See GlfwWindow::WatchDisplay.
#pragma once

#include "window/glfw.h"

namespace window::displaywatch {

void Start(GLFWwindow* window, DisplayLostHandler handler);
// Its owner destroys the window: errors that name it no longer mean that
// another program did.
void Stop();

}  // namespace window::displaywatch
