// Seconds from starting a program until its window shows a colour at a
// point: the start-up figures poll every program the same way, in one
// process (no tool started per probe), at a fine step.
//   first_pixel [--width W] [--step MS] NAME X Y RRGGBB -- PROGRAM [ARGS...]
// NAME is the window's exact title; X, Y are relative to the window;
// --width waits until the window has that width. The program is ended
// (SIGTERM) once the colour is seen. Exit status: 0 seen, 1 not seen in
// 60 s or the program ended first, 2 wrong command line.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string Title(Display* dpy, Window w) {
  static const Atom net_name = XInternAtom(dpy, "_NET_WM_NAME", False);
  static const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(dpy, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return title;
}

// The mapped top-level window titled name; 0 when there is none yet.
Window FindWindow(Display* dpy, const std::string& name) {
  Window root_return = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &n)) return 0;
  for (unsigned int i = n; i-- > 0 && found == 0;) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable && Title(dpy, children[i]) == name) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  int width = 0;
  double step_ms = 2;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i], "--") != 0; i += 2) {
    if (i + 1 >= argc) return 2;
    if (std::strcmp(argv[i], "--width") == 0) width = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--step") == 0) step_ms = std::atof(argv[i + 1]);
    else return 2;
  }
  if (argc - i < 6 || std::strcmp(argv[i + 4], "--") != 0) {
    std::fprintf(stderr, "Usage: %s [--width W] [--step MS] NAME X Y RRGGBB -- PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  const std::string name = argv[i];
  const int px = std::atoi(argv[i + 1]);
  const int py = std::atoi(argv[i + 2]);
  const unsigned long colour = std::strtoul(argv[i + 3], nullptr, 16);
  char** command = argv + i + 5;

  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "first_pixel: cannot open the display\n");
    return 1;
  }
  // The window may go between finding it and reading it.
  XSetErrorHandler(IgnoreErrors);
  const double start = Now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(command[0], command);
    _exit(127);
  }
  if (child < 0) return 1;
  const timespec step{0, static_cast<long>(step_ms * 1e6)};
  double seen = -1;
  Window w = 0;
  while (Now() - start < 60) {
    if (waitpid(child, nullptr, WNOHANG) == child) break;
    if (w == 0) w = FindWindow(dpy, name);
    if (w != 0) {
      XWindowAttributes a;
      Window unused = 0;
      int x = 0, y = 0;
      if (!XGetWindowAttributes(dpy, w, &a) ||
          !XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &unused)) {
        w = 0;
      } else if ((width == 0 || a.width == width) && px < a.width && py < a.height) {
        // The screen, as a person would see it, not the window's own buffer.
        if (XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x + px, y + py, 1, 1, AllPlanes, ZPixmap)) {
          const unsigned long pixel = XGetPixel(img, 0, 0) & 0xFFFFFF;
          XDestroyImage(img);
          if (pixel == colour) {
            seen = Now() - start;
            break;
          }
        }
      }
    }
    nanosleep(&step, nullptr);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(dpy);
  if (seen < 0) {
    std::fprintf(stderr, "first_pixel: \"%s\" did not show #%06lX at %d,%d\n", name.c_str(), colour, px, py);
    return 1;
  }
  std::printf("%.4f\n", seen);
  return 0;
}
