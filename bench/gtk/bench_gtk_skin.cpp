// One resize step of a shaped 1280 x 800 skinned window on the X server,
// against painting its composed image alone. Run under a display:
//   tests/e2e/with-xvfb.sh build/bench/gtk/bench_gtk_skin
//
// ResizeStep:     new size -> skin image and outline rebuilt, outline sent
//                 to the server (SHAPE), image composed and copied, synced.
// PaintOnly:      the composed image copied to the window, synced.
// ComposeAndPaint: the image composed again from the skin bitmap, copied.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <filesystem>

#include "e2e/skin_pictures.h"
#include "platform/gtk/GdkPixbufDecoder.h"
#include "platform/gtk/GtkSkinInput.h"
#include "platform/gtk/GtkSkinWindow.h"
#include "skin/KMediaList.h"
#include "skin/SkinShape.h"
#include "skin/TWexForm.h"

namespace ambrelet {
namespace {

void Drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

struct Scene {
  std::string folder;
  gtk::GdkPixbufDecoder decoder;
  gtk::GtkSkinWindow window;
  TWexForm form{window};

  Scene() {
    char tmpl[] = "/tmp/bench-gtk-skin-XXXXXX";
    folder = mkdtemp(tmpl);
    std::filesystem::create_directories(folder + "/Graphics");
    demo::WriteBmp(folder + "/Graphics/Big.bmp", demo::MainSkin(640, 400, 40));
    Media().Configure(&decoder, nullptr);
    Media().SetBaseFolder(folder);
    form.Skin().InnerRect = {40, 40, 600, 360};
    form.Skin().SetStretchParts(true);
    form.Skin().SetAlphaMode(4);
    form.Skin().SetKeyColor(demo::kKeyColour);
    form.Skin().SetPictureName("Graphics\\Big.bmp");
    form.SetAlphaThreshold(100);
    form.SetShape(kShapeAlpha);
    form.SetBounds(Rect::FromBounds(0, 0, 1280, 800));
    window.SetVisible(true);
    for (int i = 0; i < 50; ++i) {
      Drain();
      g_usleep(5000);
    }
  }
  ~Scene() {
    Media().Clear();
    std::filesystem::remove_all(folder);
  }

  // What the window's draw handler does, on a frame of its own, then a
  // round trip so the server has done the work.
  void PaintAndSync() {
    GdkWindow* gw = gtk_widget_get_window(window.NativeWidget());
    const int w = gdk_window_get_width(gw), h = gdk_window_get_height(gw);
    const cairo_rectangle_int_t whole{0, 0, w, h};
    cairo_region_t* all = cairo_region_create_rectangle(&whole);
    GdkDrawingContext* ctx = gdk_window_begin_draw_frame(gw, all);
    cairo_t* cr = gdk_drawing_context_get_cairo_context(ctx);
    gtk::PaintBuffer(cr, form.Listener().OnPaint(w, h), w, h);
    gdk_window_end_draw_frame(gw, ctx);
    cairo_region_destroy(all);
    gdk_display_sync(gdk_window_get_display(gw));
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene();  // lives until exit, like the cache
  return *scene;
}

void ResizeStep(benchmark::State& state) {
  Scene& s = TheScene();
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    s.form.SetBounds(Rect::FromBounds(0, 0, wide ? 1290 : 1280, wide ? 810 : 800));
    Drain();
    s.PaintAndSync();
  }
  s.form.SetBounds(Rect::FromBounds(0, 0, 1280, 800));
  Drain();
}
BENCHMARK(ResizeStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void PaintOnly(benchmark::State& state) {
  Scene& s = TheScene();
  s.PaintAndSync();
  for (auto _ : state) s.PaintAndSync();
}
BENCHMARK(PaintOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void ComposeAndPaint(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.form.Invalidate();
    s.PaintAndSync();
  }
}
BENCHMARK(ComposeAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ambrelet

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bench_gtk_skin: no display\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
