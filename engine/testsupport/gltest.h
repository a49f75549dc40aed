// A hidden window with a current OpenGL 3.3 core context for GL tests: one
// per process, since GLFW and the context belong to the thread that made them.
#pragma once

struct GLFWwindow;

namespace testsupport {

// Makes the window on first use (entry points loaded); aborts with a message
// when there is no display, so a GL test fails instead of skipping.
GLFWwindow* GLContext();

}  // namespace testsupport
