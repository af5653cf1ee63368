// Frames per second while a window is resized step by step, as a user
// dragging its edge would: each step asks for a new size and waits until a
// frame of that size has been painted. Both windows start at 1280 x 800
// and grow by up to 160 x 120 pixels.
//   resize_fps <project folder> [steps]   the runtime's skinned host window
//   resize_fps --reference <address> [steps]   a bare WebKitGTK window
//   resize_fps --empty [steps]   a GTK window with nothing in it

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gtk/GtkNative.h"
#include "platform/gtk/GtkPlatform.h"
#include "runtime/TQXBuilder.h"

namespace {

void Pump(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
}

struct Painted {
  long frames = 0;
  gint64 frame_time = 0;  // of the last frame painted (the clock's, on its ticks)
};

void OnAfterPaint(GdkFrameClock* clock, gpointer data) {
  auto* painted = static_cast<Painted*>(data);
  ++painted->frames;
  painted->frame_time = gdk_frame_clock_get_frame_time(clock);
}

// With AMBRELET_RESIZE_TRACE=<file>, every frame-clock phase, configure
// event and step goes there with its time (microseconds, monotonic), one
// line each: "<time> <step> <what> <a> <b>", where a and b are the frame
// counter and frame time for a phase, the size for a step or a configure.
// The phases are traced after GDK's own handlers ran: "paint" marks the
// end of drawing.
struct Trace {
  FILE* file = nullptr;
  int step = 0;
  void Line(const char* what, long a, long b) const {
    if (file) std::fprintf(file, "%lld %d %s %ld %ld\n", static_cast<long long>(g_get_monotonic_time()), step, what, a, b);
  }
};
Trace trace;
const char* const kPhases[] = {"before-paint", "layout", "paint", "after-paint"};

void OnPhase(GdkFrameClock* clock, gpointer name) {
  trace.Line(static_cast<const char*>(name), static_cast<long>(gdk_frame_clock_get_frame_counter(clock)),
             static_cast<long>(gdk_frame_clock_get_frame_time(clock)));
}
gboolean OnTraceConfigure(GtkWidget*, GdkEventConfigure* event, gpointer) {
  trace.Line("configure", event->width, event->height);
  return FALSE;
}

constexpr int kStartWidth = 1280, kStartHeight = 800;

// Asks for w x h and waits (at most 2 s) until a frame of that size has
// been painted; false when none came.
bool ResizeAndWait(GtkWidget* window, Painted& painted, int w, int h) {
  gtk_window_resize(GTK_WINDOW(window), w, h);
  const long before = painted.frames;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < limit) {
    g_main_context_iteration(nullptr, TRUE);
    if (painted.frames > before && gtk_widget_get_allocated_width(window) == w &&
        gtk_widget_get_allocated_height(window) == h)
      return true;
  }
  return false;
}

struct Figures {
  double fps = 0;
  double cpu_ms = 0;  // this process's CPU time per step, all threads
  double frames = 0;  // frames painted per step
  int late = 0;       // steps painted more than one tick after the step before
};

// Resizes window through steps sizes from the start size. The time runs
// from the frame that shows the first size to the frame that shows the
// last one: steps - 1 steps, each from one frame to the next. (Timed from
// before the first step, the figure also held the wait for the first
// tick, which falls anywhere between 0 and a whole frame interval.) A
// step without a frame counts as none.
Figures Measure(GtkWidget* window, int steps) {
  Painted painted;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), &painted);
  if (const char* path = std::getenv("AMBRELET_RESIZE_TRACE")) {
    trace.file = std::fopen(path, "w");
    for (const char* phase : kPhases) g_signal_connect(clock, phase, G_CALLBACK(OnPhase), const_cast<char*>(phase));
    g_signal_connect(window, "configure-event", G_CALLBACK(OnTraceConfigure), &trace);
  }
  ResizeAndWait(window, painted, kStartWidth, kStartHeight);
  Pump(500);
  std::chrono::steady_clock::time_point start;
  std::clock_t cpu_start = 0;
  long frames_before = 0;
  gint64 last_frame_time = 0;
  int done = 0, late = 0;
  for (int step = 1; step <= steps; ++step) {
    // Out and back again in 8-pixel steps, as a drag would go.
    int phase = step % 40;
    int delta = (phase < 20 ? phase : 40 - phase) * 8;
    trace.step = step;
    trace.Line("resize", kStartWidth + delta, kStartHeight + delta * 3 / 4);
    const bool shown = ResizeAndWait(window, painted, kStartWidth + delta, kStartHeight + delta * 3 / 4);
    if (step == 1) {
      start = std::chrono::steady_clock::now();
      cpu_start = std::clock();
      frames_before = painted.frames;
    } else if (shown) {
      ++done;
      gint64 interval = 0;
      gdk_frame_clock_get_refresh_info(clock, painted.frame_time, &interval, nullptr);
      if (interval > 0 && painted.frame_time - last_frame_time > interval * 3 / 2) ++late;
    }
    last_frame_time = painted.frame_time;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  g_signal_handlers_disconnect_by_data(clock, &painted);
  if (trace.file) {
    for (const char* phase : kPhases) g_signal_handlers_disconnect_by_data(clock, const_cast<char*>(phase));
    g_signal_handlers_disconnect_by_data(window, &trace);
    std::fclose(trace.file);
    trace.file = nullptr;
  }
  const int timed = std::max(steps - 1, 1);
  return {done / seconds, cpu * 1000 / timed, static_cast<double>(painted.frames - frames_before) / timed, late};
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: resize_fps <project folder> [steps] | --reference <address> [steps] | --empty [steps]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const bool reference = mode == "--reference";
  const int steps_at = reference ? 3 : 2;
  const int steps = argc > steps_at ? std::atoi(argv[steps_at]) : 200;
  if (reference || mode == "--empty") {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    if (reference) {
      GtkWidget* view = webkit_web_view_new();
      gtk_container_add(GTK_CONTAINER(window), view);
      webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argc > 2 ? argv[2] : "about:blank");
    }
    gtk_widget_show_all(window);
    Pump(4000);
    const Figures f = Measure(window, steps);
    std::printf("%s %.1f fps, %.2f ms CPU per step, %.2f frames per step, %d late steps\n",
                reference ? "reference" : "empty", f.fps, f.cpu_ms, f.frames, f.late);
    return 0;
  }
  ambrelet::gtk::GtkPlatform platform;
  ambrelet::HostOptions options;
  options.program_path = std::string(argv[1]) + "/Builder";
  options.base_folder = std::string(argv[1]) + "/";
  ambrelet::TQXBuilder host(platform, options);
  host.Window().SetVisible(true);
  Pump(4000);
  auto* native = dynamic_cast<ambrelet::gtk::IGtkNative*>(&host.Window());
  if (!native) return 1;
  const Figures f = Measure(native->NativeWidget(), steps);
  std::printf("runtime %.1f fps, %.2f ms CPU per step, %.2f frames per step, %d late steps\n", f.fps, f.cpu_ms,
              f.frames, f.late);
  return 0;
}
