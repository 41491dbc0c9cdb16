/*
 * Acts as a separate X client on a window found by its title, either asking it to close or copying
 * its pixels. Each call opens its own connection and closes it again before returning. False
 * covers a display that cannot be opened as well as a title that is not found.
 */
#include "support/XvfbServer.h"

// Xlib stays here: its macros (None, Status, True) would reach every includer.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

// The top-level window of that title, 0 when there is none.
Window FindTopLevel(::Display* x, const char* title) {
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr, found = 0;
  unsigned int count = 0;
  if (!XQueryTree(x, root, &root, &parent, &children, &count)) return 0;
  // Only direct children of the root are looked at. They come bottom to top in stacking order, so
  // of two equal titles the lower window wins; windows without a name are passed over.
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (!XFetchName(x, children[i], &name) || !name) continue;
    if (std::strcmp(name, title) == 0) found = children[i];
    XFree(name);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool AskWindowToClose(const std::string& display, const char* title) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  bool sent = false;
  // True means only that the request was sent: the window's program still has to handle it, so the
  // window may exist for a while afterwards.
  if (const Window window = FindTopLevel(x, title)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  }
  XFlush(x);
  XCloseDisplay(x);
  return sent;
}

bool GrabWindow(const std::string& display, const char* title, std::vector<uint32_t>& pixels, int32_t& width,
                int32_t& height) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  bool grabbed = false;
  XWindowAttributes attributes{};
  const Window window = FindTopLevel(x, title);
  // XGetImage on an unmapped window is an X protocol error, which Xlib's default handler answers
  // by ending the process. The outputs stay untouched unless an image was obtained.
  if (window && XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable) {
    if (XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
      width = attributes.width;
      height = attributes.height;
      pixels.resize(size_t(width) * size_t(height));
      for (int32_t row = 0; row < height; ++row)
        for (int32_t col = 0; col < width; ++col)
          pixels[size_t(row) * size_t(width) + size_t(col)] = static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF;
      XDestroyImage(image);
      grabbed = true;
    }
  }
  XCloseDisplay(x);
  return grabbed;
}
