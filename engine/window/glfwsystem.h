// What GLFW's back end for this system needs of the program once glfwInit
// has succeeded, one implementation file per system (glfwsystem_linux.cpp,
// glfwsystem_win32.cpp); private to module window.
#pragma once

namespace window::glfwsystem {

// Called right after each successful glfwInit.
void AfterInit();

}  // namespace window::glfwsystem
