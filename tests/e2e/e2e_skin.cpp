// Skinned windows on a real X server: the outline cuts the key colour out
// of the window (for the eye and for the mouse), nine-part stretching
// follows the size, and a button changes its picture under the pointer.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/BmpReader.h"
#include "e2e/skin_pictures.h"
#include "support/BmpBytes.h"
#include "platform/gtk/GdkPixbufDecoder.h"
#include "platform/gtk/GtkImageControl.h"
#include "platform/gtk/GtkLabel.h"
#include "platform/gtk/GtkSkinWindow.h"
#include "skin/KMediaList.h"
#include "skin/SkinShape.h"
#include "skin/TWexButton.h"
#include "skin/TWexForm.h"

namespace ambrelet {
namespace {

constexpr std::uint32_t kDesktop = 0xFF2A5C3E;  // what lies below

void Pump(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(2000);
  }
}

std::uint32_t ScreenPixel(int x, int y) {
  GdkPixbuf* p = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (!p) return 0;
  const guchar* px = gdk_pixbuf_read_pixels(p);
  const std::uint32_t argb = 0xFF000000u | (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
  g_object_unref(p);
  return argb;
}

// The pixel once it shows want, or what it shows after ten seconds: the
// server and the main loop get time on a loaded machine, and a pass does
// not wait longer than it must.
std::uint32_t PixelSoon(int x, int y, std::uint32_t want) {
  std::uint32_t got = 0;
  for (int i = 0; i < 500; ++i) {
    Pump(20);
    got = ScreenPixel(x, y);
    if (got == want) break;
  }
  return got;
}

// Pumps until count reaches want (or ten seconds passed).
int CountSoon(const int& count, int want) {
  for (int i = 0; i < 500 && count < want; ++i) Pump(20);
  return count;
}

void Xdo(const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

// A plain window under everything, painted in one colour, counting presses.
class BelowWindow {
 public:
  BelowWindow() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_widget_set_app_paintable(window_, TRUE);
    gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    gtk_window_resize(GTK_WINDOW(window_), 900, 700);
    g_signal_connect(window_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                       cairo_set_source_rgb(cr, 0x2A / 255.0, 0x5C / 255.0, 0x3E / 255.0);
                       cairo_paint(cr);
                       return TRUE;
                     }),
                     nullptr);
    g_signal_connect(window_, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton*, gpointer p) -> gboolean {
                       ++*static_cast<int*>(p);
                       return TRUE;
                     }),
                     &presses);
    gtk_widget_show(window_);
    Pump(300);
  }
  ~BelowWindow() { gtk_widget_destroy(window_); }
  int presses = 0;

 private:
  GtkWidget* window_;
};

class SkinEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    char tmpl[] = "/tmp/e2e-skin-XXXXXX";
    folder = mkdtemp(tmpl);
    demo::WriteDemoPictures(folder);
    Media().Configure(&decoder, nullptr);
    Media().SetBaseFolder(folder);
  }
  void TearDown() override {
    Media().Clear();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  gtk::GdkPixbufDecoder decoder;
};
SkinEnvironment* const env =
    static_cast<SkinEnvironment*>(::testing::AddGlobalTestEnvironment(new SkinEnvironment));

// A skinned window as the runtime makes one: key colour, threshold 100,
// shape 4, stretched in nine parts.
struct MainWindow {
  gtk::GtkSkinWindow window;
  TWexForm form{window};
  MainWindow(int x, int y, int w, int h) {
    form.Skin().InnerRect = demo::kMainInner;
    form.Skin().SetStretchParts(true);
    form.Skin().SetAlphaMode(4);
    form.Skin().SetKeyColor(demo::kKeyColour);
    form.Skin().SetPictureName("Graphics\\Main.bmp");
    form.SetAlphaThreshold(100);
    form.SetShape(kShapeAlpha);
    form.SetBounds(Rect::FromBounds(x, y, w, h));
    window.SetVisible(true);
    // Ready once its outline is on the server (the input shape comes with
    // it): the cut-out corner shows what lies below, the body the skin.
    PixelSoon(x + 1, y + 1, kDesktop);
    PixelSoon(x + 60, y + 60, demo::kBodyArgb);
  }
};

TEST(SkinWindow, KeyColourShowsWhatLiesBelowAndTheSkinElsewhere) {
  BelowWindow below;
  MainWindow main(100, 100, 400, 260);
  struct Probe {
    int x, y;
    std::uint32_t want;
    const char* what;
  };
  const Probe at400[] = {{1, 1, kDesktop, "cut-out corner"},
                         {200, 5, demo::kFrameArgb, "top frame"},
                         {60, 60, demo::kBodyArgb, "body"},
                         {200, 130, kDesktop, "hole in the middle"},
                         {395, 130, demo::kFrameArgb, "right frame"},
                         {399, 259, kDesktop, "bottom-right corner"},
                         {405, 130, kDesktop, "beside the window"}};
  for (const Probe& p : at400)
    EXPECT_EQ(PixelSoon(100 + p.x, 100 + p.y, p.want), p.want) << p.what << " at " << p.x << "," << p.y;

  // Nine parts follow a new size: frame and corners move, the hole stays
  // in the middle, the old right edge is body now.
  main.form.SetBounds(Rect::FromBounds(100, 100, 500, 300));
  Pump(400);
  const Probe at500[] = {{495, 150, demo::kFrameArgb, "right frame"},
                         {395, 150, demo::kBodyArgb, "old right frame"},
                         {250, 150, kDesktop, "hole in the middle"},
                         {200, 130, demo::kBodyArgb, "old hole"},
                         {499, 299, kDesktop, "bottom-right corner"},
                         {250, 295, demo::kFrameArgb, "bottom frame"}};
  for (const Probe& p : at500)
    EXPECT_EQ(PixelSoon(100 + p.x, 100 + p.y, p.want), p.want) << p.what << " at " << p.x << "," << p.y;
  EXPECT_EQ(main.window.GetBounds(), Rect::FromBounds(100, 100, 500, 300));

  // Smaller, then far larger than any size before: no pixel of an
  // earlier frame is left, inside or at the new edges.
  for (const Size size : {Size{360, 220}, Size{700, 420}, Size{480, 280}}) {
    const int w = size.width, h = size.height;
    main.form.SetBounds(Rect::FromBounds(100, 100, w, h));
    const Probe probes[] = {{w - 5, h / 2, demo::kFrameArgb, "right frame"},
                            {w / 2, h - 5, demo::kFrameArgb, "bottom frame"},
                            {w - 30, h / 2, demo::kBodyArgb, "body beside the right frame"},
                            {w / 2, h / 2, kDesktop, "hole in the middle"},
                            {w - 1, h - 1, kDesktop, "bottom-right corner"},
                            {w + 5, h / 2, kDesktop, "beside the window"}};
    for (const Probe& p : probes)
      EXPECT_EQ(PixelSoon(100 + p.x, 100 + p.y, p.want), p.want)
          << p.what << " at " << p.x << "," << p.y << " of " << w << "x" << h;
  }
}

// Counts the sizes the core is told and hands everything on to the form.
class CountingListener : public ISurfaceListener {
 public:
  explicit CountingListener(ISurfaceListener& form) : form_(form) {}
  const Bitmap32* OnPaint(int w, int h) override { return form_.OnPaint(w, h); }
  void OnMouseDown(const MouseEvent& e) override { form_.OnMouseDown(e); }
  void OnMouseUp(const MouseEvent& e) override { form_.OnMouseUp(e); }
  void OnMouseMove(ShiftState s, int x, int y) override { form_.OnMouseMove(s, x, y); }
  void OnMouseEnter() override { form_.OnMouseEnter(); }
  void OnMouseLeave() override { form_.OnMouseLeave(); }
  void OnClick() override { form_.OnClick(); }
  void OnResize(int w, int h) override {
    ++resizes;
    form_.OnResize(w, h);
  }
  int resizes = 0;

 private:
  ISurfaceListener& form_;
};

// After each paint: are the skin and an anchored child (20 pixels from
// the left and right, 30 from the top and bottom) at the window's size?
struct FrameCheck {
  GtkWidget* window = nullptr;
  GtkWidget* child = nullptr;
  TWexForm* form = nullptr;
  int painted = 0, wrong = 0;
  std::string first_wrong;

  static void AfterPaint(GdkFrameClock*, gpointer p) {
    auto* f = static_cast<FrameCheck*>(p);
    const int w = gtk_widget_get_allocated_width(f->window);
    const int h = gtk_widget_get_allocated_height(f->window);
    GtkAllocation child;
    gtk_widget_get_allocation(f->child, &child);
    const Bitmap32& skin = f->form->Bitmap();
    ++f->painted;
    if (child.width == w - 40 && child.height == h - 60 && skin.Width() == w && skin.Height() == h) return;
    if (f->wrong++ == 0)
      f->first_wrong = "window " + std::to_string(w) + "x" + std::to_string(h) + ", label " +
                       std::to_string(child.width) + "x" + std::to_string(child.height) + ", skin " +
                       std::to_string(skin.Width()) + "x" + std::to_string(skin.Height());
  }
};

// Every frame painted while the server resizes the window (as a drag
// does, several sizes between two frames) shows skin, outline and
// anchored children at the window's size, and the core rebuilds once per
// frame, not once per size.
TEST(SkinWindow, ServerResizesReachTheCoreOncePerFrameWithChildrenInPlace) {
  MainWindow main(100, 100, 400, 260);
  CountingListener counting(main.form.Listener());
  main.window.SetSurfaceListener(&counting);
  gtk::GtkLabel label;
  label.SetParent(&main.window);
  label.SetAnchors(kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);
  label.SetBounds(Rect::FromBounds(20, 30, 360, 200));
  Pump(200);

  FrameCheck frames;
  frames.window = main.window.NativeWidget();
  frames.child = label.NativeWidget();
  frames.form = &main.form;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(frames.window);
  const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(&FrameCheck::AfterPaint), &frames);

  GdkWindow* gdk_window = gtk_widget_get_window(frames.window);
  for (int round = 1; round <= 4; ++round) {
    const int resizes_before = counting.resizes;
    // Three sizes reach the server before the program reads any of them.
    for (int i = 1; i <= 3; ++i) gdk_window_resize(gdk_window, 400 + round * 30 + i * 4, 260 + round * 20 + i * 2);
    gdk_display_sync(gdk_display_get_default());
    const int w = 400 + round * 30 + 12, h = 260 + round * 20 + 6;
    for (int i = 0; i < 150 && main.form.Bitmap().Width() != w; ++i) Pump(20);
    Pump(100);
    EXPECT_EQ(main.form.Bitmap().Width(), w) << "round " << round;
    EXPECT_EQ(main.form.Bitmap().Height(), h) << "round " << round;
    EXPECT_EQ(counting.resizes - resizes_before, 1) << "round " << round;
    EXPECT_EQ(label.GetBounds(), Rect::FromBounds(20, 30, w - 40, h - 60)) << "round " << round;
  }
  g_signal_handler_disconnect(clock, handler);
  EXPECT_GE(frames.painted, 4);
  EXPECT_EQ(frames.wrong, 0) << "first wrong frame: " << frames.first_wrong;
  main.window.SetSurfaceListener(&main.form.Listener());
}

TEST(SkinWindow, PressOnACutOutPartGoesToTheWindowBelow) {
  BelowWindow below;
  MainWindow main(100, 100, 400, 260);
  int form_presses = 0;
  main.form.OnMouseDown = [&](const MouseEvent& e) {
    ++form_presses;
    EXPECT_EQ(e.x, 60);
    EXPECT_EQ(e.y, 70);
  };
  Xdo("mousemove 300 230 click 1");  // the hole
  EXPECT_EQ(CountSoon(below.presses, 1), 1);
  Pump(100);
  EXPECT_EQ(form_presses, 0);
  Xdo("mousemove 160 170 click 1");  // the body
  EXPECT_EQ(CountSoon(form_presses, 1), 1);
  EXPECT_EQ(below.presses, 1);
  Xdo("mousemove 101 101 click 1");  // the cut-out corner
  EXPECT_EQ(CountSoon(below.presses, 2), 2);
  EXPECT_EQ(form_presses, 1);
}

TEST(SkinButton, ChangesItsPictureUnderThePointerAndWhenPressed) {
  BelowWindow below;
  MainWindow main(100, 100, 400, 260);
  gtk::GtkImageControl control;
  control.SetParent(&main.window);
  control.SetBounds(Rect::FromBounds(40, 40, 1, 1));
  TWexButton button(control);
  button.SetImageNormal("Graphics\\ButtonNormal.bmp");
  button.SetImageOver("Graphics\\ButtonOver.bmp");
  button.SetImagePressed("Graphics\\ButtonPressed.bmp");
  button.SetImageDisabled("Graphics\\ButtonDisabled.bmp");
  button.Skin().SetAlphaMode(4);
  button.Skin().SetKeyColor(demo::kKeyColour);
  button.SetAlphaThreshold(100);
  button.SetShape(kShapeAlpha);
  button.ShowImageState(TWexButton::kNormal);
  int clicks = 0, window_presses = 0;
  button.OnClick = [&] { ++clicks; };
  main.form.OnMouseDown = [&](const MouseEvent&) { ++window_presses; };
  Pump(300);
  EXPECT_EQ(control.GetBounds(), Rect::FromBounds(40, 40, 90, 32));

  const int cx = 100 + 40 + 45, cy = 100 + 40 + 16;
  EXPECT_EQ(PixelSoon(cx, cy, demo::kButtonArgb[0]), demo::kButtonArgb[0]) << "normal";
  EXPECT_EQ(PixelSoon(140, 140, demo::kBodyArgb), demo::kBodyArgb) << "the button's cut-out corner shows the window";
  Xdo("mousemove " + std::to_string(cx) + " " + std::to_string(cy));
  Pump(300);
  EXPECT_EQ(PixelSoon(cx, cy, demo::kButtonArgb[1]), demo::kButtonArgb[1]) << "pointer over";
  Xdo("mousedown 1");
  Pump(300);
  EXPECT_EQ(PixelSoon(cx, cy, demo::kButtonArgb[2]), demo::kButtonArgb[2]) << "pressed";
  Xdo("mouseup 1");
  Pump(300);
  EXPECT_EQ(PixelSoon(cx, cy, demo::kButtonArgb[1]), demo::kButtonArgb[1]) << "released over the button";
  EXPECT_EQ(clicks, 1);
  Xdo("mousemove 700 600");
  Pump(300);
  EXPECT_EQ(PixelSoon(cx, cy, demo::kButtonArgb[0]), demo::kButtonArgb[0]) << "pointer gone";

  // Pressed, dragged off and released outside: no click, normal again.
  Xdo("mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " mousedown 1");
  Pump(200);
  Xdo("mousemove 450 300");
  Pump(200);
  EXPECT_EQ(PixelSoon(cx, cy, demo::kButtonArgb[2]), demo::kButtonArgb[2]) << "left while held";
  Xdo("mouseup 1");
  Pump(300);
  EXPECT_EQ(PixelSoon(cx, cy, demo::kButtonArgb[0]), demo::kButtonArgb[0]) << "released outside";
  EXPECT_EQ(clicks, 1);

  // The button's cut-out corner belongs to the window under it.
  EXPECT_EQ(window_presses, 0);
  Xdo("mousemove 141 141 click 1");
  EXPECT_EQ(CountSoon(window_presses, 1), 1);
  EXPECT_EQ(clicks, 1);

  button.SetEnabled(false);
  Pump(200);
  EXPECT_EQ(PixelSoon(cx, cy, demo::kButtonArgb[3]), demo::kButtonArgb[3]) << "disabled";
  Xdo("mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
  Pump(300);
  EXPECT_EQ(PixelSoon(cx, cy, demo::kButtonArgb[3]), demo::kButtonArgb[3]) << "disabled ignores the mouse";
  EXPECT_EQ(clicks, 1);
}

// The decoder needs no display; it sits here because it is a GTK adapter.
TEST(GdkPixbufDecoder, ReadsTheSkinFormatsAndRefusesTheRest) {
  const std::string dir = env->folder;
  Bitmap32 picture = demo::ButtonFace(1, 13, 7);
  ASSERT_TRUE(demo::WriteBmp(dir + "/p.bmp", picture));
  gtk::GdkPixbufDecoder decoder;
  Bitmap32 out;
  ASSERT_TRUE(decoder.Decode(dir + "/p.bmp", out));
  ASSERT_EQ(out.Width(), 13);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(out.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;

  // PNG (with alpha: the decoder makes every pixel opaque), JPEG and ICO
  // written by gdk-pixbuf itself; GIF as bytes.
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
  gdk_pixbuf_fill(pb, 0x20408000);  // alpha 0
  for (const char* type : {"png", "jpeg", "ico"})
    ASSERT_TRUE(gdk_pixbuf_save(pb, (dir + "/p." + type).c_str(), type, nullptr, nullptr)) << type;
  g_object_unref(pb);
  for (const char* type : {"png", "jpeg", "ico"}) {
    Bitmap32 b;
    ASSERT_TRUE(decoder.Decode(dir + "/p." + type, b)) << type;
    EXPECT_EQ(b.Width(), 16) << type;
    EXPECT_EQ(b.Pixel(3, 3) >> 24, 0xFFu) << type;
    EXPECT_NEAR(static_cast<int>((b.Pixel(3, 3) >> 16) & 0xFF), 0x20, 3) << type;
  }
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                               0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
  std::ofstream(dir + "/p.gif", std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);
  Bitmap32 g;
  ASSERT_TRUE(decoder.Decode(dir + "/p.gif", g));
  EXPECT_EQ(g.Pixel(0, 0), 0xFFFFFFFFu);

  std::ofstream(dir + "/bad.bmp") << "BM but not really a picture";
  std::ofstream(dir + "/p.xpm") << "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n";
  for (const char* name : {"bad.bmp", "missing.png", "p.xpm"}) {
    Bitmap32 b;
    EXPECT_FALSE(decoder.Decode(dir + "/" + name, b)) << name;
  }
  // Through the cache a refused file shows the placeholder.
  EXPECT_EQ(Media().LookupPicture("bad.bmp").Width(), 100);
}

// Plain bitmaps are read without gdk-pixbuf; the pixels must be the ones
// gdk-pixbuf gives for the same file.
std::uint32_t Colour(int x, int y) { return static_cast<std::uint32_t>((x * 0x0A0B0C + y * 0x331100) & 0xFFFFFF); }
std::uint32_t OfTwo(int x, int y) { return static_cast<std::uint32_t>(x + 2 * y) % 2; }
std::uint32_t OfSixteen(int x, int y) { return static_cast<std::uint32_t>(x * 5 + y * 3) % 16; }
std::uint32_t OfTwenty(int x, int y) { return static_cast<std::uint32_t>(x * 7 + y * 3) % 20; }
std::uint32_t OfAll(int x, int y) { return static_cast<std::uint32_t>(x * 37 + y * 101) % 256; }

TEST(GdkPixbufDecoder, ReadsPlainBitmapsAsGdkPixbufDoes) {
  struct Kind {
    int bits;
    int colours;
    std::uint32_t header;
    test::BmpPixel pixel;
    bool count_palette = true;  // false: the header says 0 colours, meaning all of them
  };
  const Kind kinds[] = {{24, 0, 40, Colour},     {32, 0, 40, Colour},   {24, 0, 124, Colour},
                        {1, 2, 40, OfTwo},       {4, 16, 40, OfSixteen}, {8, 256, 40, OfAll},
                        {8, 20, 108, OfTwenty},  {8, 256, 40, OfAll, false}};
  gtk::GdkPixbufDecoder decoder;
  int n = 0;
  for (const Kind& kind : kinds) {
    for (int width : {1, 3, 6}) {
      for (int height : {4, -4}) {
        test::BmpSpec spec;
        spec.bits = kind.bits;
        spec.width = width;
        spec.height = height;
        spec.header = kind.header;
        spec.count_palette = kind.count_palette;
        for (int i = 0; i < kind.colours; ++i) spec.palette.push_back(Colour(i, 7));
        const std::string bytes = test::MakeBmp(spec, kind.pixel);
        const std::string file = env->folder + "/kind" + std::to_string(n++) + ".bmp";
        std::ofstream(file, std::ios::binary) << bytes;
        const std::string what = std::to_string(kind.bits) + " bits, header " + std::to_string(kind.header) +
                                 ", " + std::to_string(width) + " x " + std::to_string(height);
        Bitmap32 ours, through_adapter;
        ASSERT_TRUE(ReadPlainBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                 gtk::GdkPixbufDecoder::kMaxSide, ours))
            << what;
        ASSERT_TRUE(decoder.Decode(file, through_adapter)) << what;
        ASSERT_EQ(through_adapter.Width(), ours.Width()) << what;
        ASSERT_TRUE(std::equal(ours.Bits(), ours.Bits() + ours.Width() * ours.Height(), through_adapter.Bits()))
            << what;
        GError* error = nullptr;
        GdkPixbuf* theirs = gdk_pixbuf_new_from_file(file.c_str(), &error);
        ASSERT_NE(theirs, nullptr) << what << ": " << (error ? error->message : "");
        ASSERT_EQ(ours.Width(), gdk_pixbuf_get_width(theirs)) << what;
        ASSERT_EQ(ours.Height(), gdk_pixbuf_get_height(theirs)) << what;
        const int channels = gdk_pixbuf_get_n_channels(theirs), stride = gdk_pixbuf_get_rowstride(theirs);
        const guchar* p = gdk_pixbuf_read_pixels(theirs);
        for (int y = 0; y < ours.Height(); ++y)
          for (int x = 0; x < ours.Width(); ++x) {
            const guchar* q = p + y * stride + x * channels;
            const std::uint32_t want = 0xFF000000u | (std::uint32_t{q[0]} << 16) | (std::uint32_t{q[1]} << 8) | q[2];
            ASSERT_EQ(ours.Pixel(x, y), want) << what << " at " << x << "," << y;
          }
        g_object_unref(theirs);
      }
    }
  }
}

// An author may save a picture while the project is read again: the file
// is cut short and written anew under the reader. Reading it must give
// the whole picture or refuse it, never end the program.
TEST(GdkPixbufDecoder, APictureRewrittenWhileItIsReadNeverEndsTheProgram) {
  test::BmpSpec spec;
  spec.width = 700;
  spec.height = 500;
  const std::string bytes = test::MakeBmp(spec, Colour);
  const std::string file = env->folder + "/rewritten.bmp";
  std::ofstream(file, std::ios::binary) << bytes;
  std::atomic<bool> stop{false};
  std::thread author([&] {
    while (!stop) {
      FILE* out = std::fopen(file.c_str(), "wb");  // cut to nothing, then written in parts
      if (out == nullptr) continue;
      for (std::size_t at = 0; at < bytes.size(); at += 64 * 1024) {
        std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(64 * 1024, bytes.size() - at), out);
        std::fflush(out);
      }
      std::fclose(out);
    }
  });
  gtk::GdkPixbufDecoder decoder;
  int read = 0, refused = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until) {
    Bitmap32 picture;
    if (decoder.Decode(file, picture)) {
      ++read;
      EXPECT_EQ(picture.Width(), 700);
    } else {
      ++refused;
    }
  }
  stop = true;
  author.join();
  EXPECT_GT(read + refused, 0);
}

}  // namespace
}  // namespace ambrelet
