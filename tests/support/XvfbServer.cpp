#include "support/XvfbServer.h"

// Xlib stays here: its macros (None, Status, True) would reach every includer.
#include <X11/Xlib.h>

#include <cstring>

bool AskWindowToClose(const std::string& display, const char* title) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  bool sent = false;
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(x, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !sent; ++i) {
      char* name = nullptr;
      if (!XFetchName(x, children[i], &name) || !name) continue;
      const bool match = std::strcmp(name, title) == 0;
      XFree(name);
      if (!match) continue;
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      sent = XSendEvent(x, children[i], False, NoEventMask, &event) != 0;
    }
    if (children) XFree(children);
  }
  XFlush(x);
  XCloseDisplay(x);
  return sent;
}
