// What the generated wrappers need of the loader; private to module gls.
#pragma once

#include "gls/glapi.h"

namespace gls {

extern void* glapiTable[kGlapiEntryPoints];
extern const char* const glapiNames[kGlapiEntryPoints];
extern const int glapiGetErrorSlot;
extern int glapiErrorCheck;

[[noreturn]] void glapiFatalError(GLenum code, const char* name);
[[noreturn]] void glapiMissing(const char* name);

template <typename Proc>
inline Proc glapiProc(int slot) {
  void* p = glapiTable[slot];
  if (p == nullptr) glapiMissing(glapiNames[slot]);
  return reinterpret_cast<Proc>(p);
}

// Reads GL's error state straight from its slot, not through its wrapper.
inline void glapiCheck(int slot) {
  if (glapiErrorCheck == 0) return;
  const GLenum code = glapiProc<PFNGLGETERRORPROC>(glapiGetErrorSlot)();
  if (code != 0) glapiFatalError(code, glapiNames[slot]);
}

}  // namespace gls
