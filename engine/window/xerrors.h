// Which X errors say that the watched window is gone: the core errors for a
// missing window or drawable, or GLX's, naming the window or its GLX
// drawable; while the window is made and its ids are not known yet, naming
// any resource of the connection's own. Private to module window, on X
// only; free of the X headers, whose macros (None, Bool, Status) would clash
// with other names.
#pragma once

#include <atomic>

namespace window {

using XResource = unsigned long;  // an X id, as Xlib's XID

// GLX's errors for a missing drawable or window, counted from the
// extension's first error (the protocol's GLXBadDrawable and GLXBadWindow).
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadWindow = 12;

class WindowErrors {
 public:
  // The window is about to be made on a connection whose resources are
  // `base` with any bits of `mask` (as the server gave them): until Watch,
  // only this connection's windows and drawables can be gone under it, and
  // each of them is the window or belongs to its making.
  // `glxFirstError`: the GLX extension's first error code, 0 without GLX.
  void Making(XResource base, XResource mask, int glxFirstError);
  void Watch(XResource window, XResource drawable, int glxFirstError);
  void Stop();
  // Whether an error of `code` about `resource` says the window is gone.
  // Any thread's Xlib may ask.
  bool NameTheWindow(int code, XResource resource) const;

 private:
  bool names(XResource resource) const;

  std::atomic<XResource> window_{0};
  std::atomic<XResource> drawable_{0};
  // The connection's resources while the window is made; mask 0 otherwise.
  std::atomic<XResource> base_{0};
  std::atomic<XResource> mask_{0};
  std::atomic<int> glxFirstError_{0};
};

}  // namespace window
