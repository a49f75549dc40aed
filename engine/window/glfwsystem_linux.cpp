#include "window/glfwsystem.h"

namespace window::glfwsystem {

// GLFW's X back end leaves nothing behind that outlives glfwTerminate.
void AfterInit() {}

}  // namespace window::glfwsystem
