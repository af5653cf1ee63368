// Frames per second while a window is resized step by step, as a user
// dragging its edge would: each step asks for a new size and waits until a
// frame of that size has been painted. Both windows start at 1280 x 800
// and grow by up to 160 x 120 pixels.
//   resize_fps <project folder> [steps]   the runtime's skinned host window
//   resize_fps --reference <address> [steps]   a bare WebKitGTK window

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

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
  int width = 0, height = 0;
  long frames = 0;
};

void OnAfterPaint(GdkFrameClock*, gpointer data) {
  auto* painted = static_cast<Painted*>(data);
  ++painted->frames;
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
};

// Resizes window through steps sizes from the start size; answers the
// frames per second of the steps (a step without a frame counts as none).
Figures Measure(GtkWidget* window, int steps) {
  Painted painted;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), &painted);
  ResizeAndWait(window, painted, kStartWidth, kStartHeight);
  Pump(500);
  auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  const long frames_before = painted.frames;
  int done = 0;
  for (int step = 1; step <= steps; ++step) {
    // Out and back again in 8-pixel steps, as a drag would go.
    int phase = step % 40;
    int delta = (phase < 20 ? phase : 40 - phase) * 8;
    if (ResizeAndWait(window, painted, kStartWidth + delta, kStartHeight + delta * 3 / 4)) ++done;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  g_signal_handlers_disconnect_by_data(clock, &painted);
  return {done / seconds, cpu * 1000 / steps, static_cast<double>(painted.frames - frames_before) / steps};
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: resize_fps <project folder> [steps] | --reference <address> [steps]\n");
    return 2;
  }
  const bool reference = std::string(argv[1]) == "--reference";
  const int steps = argc > (reference ? 3 : 2) ? std::atoi(argv[reference ? 3 : 2]) : 200;
  if (reference) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argc > 2 ? argv[2] : "about:blank");
    Pump(4000);
    const Figures f = Measure(window, steps);
    std::printf("reference %.1f fps, %.2f ms CPU per step, %.2f frames per step\n", f.fps, f.cpu_ms, f.frames);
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
  std::printf("runtime %.1f fps, %.2f ms CPU per step, %.2f frames per step\n", f.fps, f.cpu_ms, f.frames);
  return 0;
}
