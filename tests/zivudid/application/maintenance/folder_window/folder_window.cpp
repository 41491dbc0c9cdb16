// A stand-in file manager on the X display, for the tests of the program
// handing the screen to the desktop's folder window.
//
//   folder_window --note FILE --title TITLE [--child] [--stay]
//
// It maps a window of that title whose _NET_WM_PID is its own process, and
// writes its process id to FILE (whole, by a rename) once the window is on
// the screen. When the window is closed (the window manager's close request)
// it ends, or with --stay goes on running without a window, as a resident
// file manager does, until a signal ends it. With --child the window is a
// child process's and the started process leaves at once, as an opener that
// hands the folder to a file manager it starts.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string note, title = "Folder";
  bool child = false, stay = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--note") && i + 1 < argc) {
      note = argv[++i];
    } else if (!std::strcmp(argv[i], "--title") && i + 1 < argc) {
      title = argv[++i];
    } else if (!std::strcmp(argv[i], "--child")) {
      child = true;
    } else if (!std::strcmp(argv[i], "--stay")) {
      stay = true;
    }
  }
  if (child) {
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid > 0) return 0;
  }
  Display* x = XOpenDisplay(nullptr);
  if (!x) return 3;
  const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 10, 10, 200, 120, 0, 0, 0xFFFFFF);
  XStoreName(x, window, title.c_str());
  const long self = static_cast<long>(getpid());
  XChangeProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&self), 1);
  Atom close = XInternAtom(x, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x, window, &close, 1);
  XSelectInput(x, window, StructureNotifyMask);
  XMapWindow(x, window);
  for (;;) {
    XEvent event;
    // A lost display ends the program (Xlib's own handling of it).
    XNextEvent(x, &event);
    if (event.type == MapNotify && !note.empty()) {
      const std::string part = note + ".part";
      if (FILE* f = std::fopen(part.c_str(), "w")) {
        std::fprintf(f, "%ld\n", self);
        std::fclose(f);
        std::rename(part.c_str(), note.c_str());
      }
    } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == close) {
      XDestroyWindow(x, window);
      XFlush(x);
      if (!stay) break;
    }
  }
  XCloseDisplay(x);
  return 0;
}
