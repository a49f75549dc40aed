// Raises a GL error through the wrappers so that a test can watch the
// process end: glapi_error_probe enable|pending.
#include <cstring>

#include "gls/glapi.h"
#include "testsupport/gltest.h"

int main(int argc, char** argv) {
  testsupport::GLContext();
  if (argc > 1 && std::strcmp(argv[1], "pending") == 0) {
    // An error left by a call made without the check is reported by the next wrapper.
    gls::glapiSetErrorCheck(0);
    gls::glEnable(0xDEAD);
    gls::glapiSetErrorCheck(1);
    gls::glFlush();
  } else {
    gls::glEnable(0xDEAD);
  }
  return 0;
}
