#include "window/displaywatch.h"

namespace window::displaywatch {

// Windows has no display connection to lose: the handler is never called.
void Start(GLFWwindow*, DisplayLostHandler) {}

}  // namespace window::displaywatch
