#include "window/displaywatch.h"

namespace window::displaywatch {

// Windows has no display connection to lose: the handler is never called.
void StartConnection(DisplayLostHandler) {}
void WindowBeingMade() {}
void StartWindow(GLFWwindow*) {}
void Stop() {}

}  // namespace window::displaywatch
