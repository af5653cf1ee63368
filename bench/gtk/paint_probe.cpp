// Start-up as users see it: launches a program and polls the screen every
// 20 ms until one of its windows shows a colour at a point, then prints
// "<seconds> <pid>" and leaves the program running (the caller measures
// its memory and ends it). xdotool's --sync waits in half-second steps,
// too coarse for start-up figures; this polls finer and in one process.
//   paint_probe [--width W] [--step MS] [--end] <x> <y> <RRGGBB> <program> [arguments...]
// x, y: the point inside the window; --width: wait until the window has
// reached this width first (a window that is resized while it starts);
// --step: the polling step (20 ms); --end: end the program once painted.
// Exit status: 0 painted, 1 nothing within 60 s, 2 usage.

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
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long WindowPid(Display* d, Window w, Atom pid_atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count == 1) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

unsigned long ScreenPixel(Display* d, Window root, int x, int y) {
  XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return ~0ul;
  unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return p & 0xFFFFFF;
}

// True when a viewable top-level window of pid (of the given width, when
// one is given) shows colour at (x, y) inside it.
bool Painted(Display* d, long pid, int width, int x, int y, unsigned long colour) {
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) return false;
  static Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  bool found = false;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (width > 0 && a.width != width) continue;
    if (WindowPid(d, children[i], pid_atom) != pid) continue;
    found = ScreenPixel(d, root, a.x + x, a.y + y) == colour;
  }
  if (children) XFree(children);
  return found;
}

// A window may go between listing it and reading it.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

int Usage() {
  std::fprintf(stderr,
               "usage: paint_probe [--width W] [--step MS] [--end] <x> <y> <RRGGBB> <program> [arguments...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1, width = 0;
  double step_ms = 20;
  bool end = false;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (std::strcmp(argv[i], "--end") == 0) {
      end = true;
    } else if (i + 1 < argc && std::strcmp(argv[i], "--width") == 0) {
      width = std::atoi(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--step") == 0) {
      step_ms = std::atof(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (argc - i < 4) return Usage();
  const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
  const unsigned long colour = std::strtoul(argv[i + 2], nullptr, 16);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "paint_probe: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const double start = Now();
  pid_t child = fork();
  if (child == 0) {
    // The program must not hold the caller's output open after we end.
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    close(ConnectionNumber(d));
    execv(argv[i + 3], argv + i + 3);
    _exit(127);
  }
  while (Now() - start < 60) {
    if (Painted(d, child, width, x, y, colour)) {
      std::printf("%.4f %d\n", Now() - start, static_cast<int>(child));
      if (end) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
      }
      return 0;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "paint_probe: %s ended before painting\n", argv[i + 3]);
      return 1;
    }
    usleep(static_cast<useconds_t>(step_ms * 1000));
  }
  std::fprintf(stderr, "paint_probe: %s painted nothing in 60 s\n", argv[i + 3]);
  kill(child, SIGTERM);
  return 1;
}
