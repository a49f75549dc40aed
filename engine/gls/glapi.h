// The OpenGL entry points. glapiLoad fills one table with the addresses of
// the 345 OpenGL 3.3 core functions; every GL call of the engine goes
// through the wrapper of the same name below (gls::glEnable, ...), which
// checks GL's error state afterwards. Any GL error ends the process with
//   "\nGLAPI Error: <text> (<code>) calling: <function>\n"
// on standard output and exit status 1.
//
// Include no other GL header beside this one: the wrappers share the GL
// functions' names, kept apart from the system's only by this namespace.
#pragma once

#include "gls/glapi_gen.h"

namespace gls {

// Fills the table from the system GL library; call with the context current.
// Returns 0, or -1 when the library cannot be loaded (then nothing is filled).
int glapiLoad();

// Turns the per-call error check off (0) or on. Nothing in the engine turns it off.
void glapiSetErrorCheck(int check);

// The text for a GL error code ("Unexpected error" for codes GL does not define).
const char* glapiErrorText(GLenum code);

// Test seams: load from a named library, or from a lookup function (a fake GL).
int glapiLoadLibrary(const char* library);
void glapiLoadWith(void* (*getProc)(const char* name));
// The name in a table slot, and whether the slot was filled.
const char* glapiName(int slot);
bool glapiLoaded(int slot);

}  // namespace gls
