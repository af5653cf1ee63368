// The smaller GTK adapters on a real display: labels, edit fields and the
// address combo, timers, sounds, the web panel's favourites list and the
// anchoring of child controls.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/WebTestSupport.h"
#include "platform/gtk/GstSoundPlayer.h"
#include "platform/gtk/GtkBrowser.h"
#include "platform/gtk/GtkEdit.h"
#include "platform/gtk/GtkLabel.h"
#include "platform/gtk/GtkSkinWindow.h"
#include "platform/gtk/GtkTimer.h"
#include "platform/gtk/GtkWebPanel.h"

namespace ambrelet {
namespace {

using e2e::PumpUntil;

class GtkEnvironment : public testing::Environment {
 public:
  void SetUp() override { gtk_init(nullptr, nullptr); }
};
testing::Environment* const kGtk = testing::AddGlobalTestEnvironment(new GtkEnvironment);

// Screen position of a widget's top-left corner.
Point ScreenOrigin(GtkWidget* widget) {
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  if (!gtk_widget_get_has_window(widget)) {
    x += allocation.x;
    y += allocation.y;
  }
  return {x, y};
}

void Xdotool(const std::string& arguments) {
  ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

struct MouseRecorder : ISurfaceListener {
  std::vector<MouseEvent> downs;
  const Bitmap32* OnPaint(int, int) override { return nullptr; }
  void OnMouseDown(const MouseEvent& event) override { downs.push_back(event); }
};

TEST(LabelTest, AmpersandsMarkTheMnemonicAndPressesReachTheCore) {
  e2e::TestHostWindow host(400, 300);
  gtk::GtkLabel label;
  label.SetBounds(Rect::FromBounds(20, 30, 200, 24));
  label.SetParent(&host);
  label.SetText("&File && more_x");
  EXPECT_EQ(label.Text(), "&File && more_x");
  EXPECT_STREQ(gtk_label_get_text(reinterpret_cast<::GtkLabel*>(label.LabelWidget())), "File & more_x");
  EXPECT_EQ(gtk_label_get_mnemonic_keyval(reinterpret_cast<::GtkLabel*>(label.LabelWidget())), GDK_KEY_f);

  // The font colour of the project (red in the low byte) reaches GTK.
  label.SetFont(FontSpec{"Sans", 0x0000ff, -14, kFontBold});
  GdkRGBA colour;
  gtk_style_context_get_color(gtk_widget_get_style_context(label.LabelWidget()), GTK_STATE_FLAG_NORMAL, &colour);
  EXPECT_NEAR(colour.red, 1.0, 0.01);
  EXPECT_NEAR(colour.blue, 0.0, 0.01);

  MouseRecorder mouse;
  label.SetMouseDownHandler(&mouse);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(label.NativeWidget()); }));
  e2e::Pump(200);
  Point origin = ScreenOrigin(label.NativeWidget());
  Xdotool("mousemove " + std::to_string(origin.x + 5) + " " + std::to_string(origin.y + 5) + " click 3");
  ASSERT_TRUE(PumpUntil([&] { return !mouse.downs.empty(); }));
  EXPECT_EQ(mouse.downs[0].button, MouseButton::Right);
  EXPECT_EQ(mouse.downs[0].x, 5);
}

struct EditRecorder : IEditListener {
  int changed = 0, enters = 0, focus_lost = 0;
  std::vector<std::string> picked;
  void OnTextChanged() override { ++changed; }
  void OnFocusLost() override { ++focus_lost; }
  void OnEnter() override { ++enters; }
  void OnPicked(const std::string& text) override { picked.push_back(text); }
};

TEST(EditTest, TypingEnterAndPickingFromTheAddressList) {
  e2e::TestHostWindow host(400, 300);
  gtk::GtkEdit combo(EditKind::AddressCombo);
  combo.SetBounds(Rect::FromBounds(10, 10, 300, 30));
  combo.SetParent(&host);
  EditRecorder events;
  combo.SetEditListener(&events);
  combo.SetText("start");
  EXPECT_EQ(combo.Text(), "start");
  EXPECT_EQ(events.changed, 1);

  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(combo.NativeWidget()); }));
  gtk_window_present(GTK_WINDOW(host.NativeWidget()));
  gtk_widget_grab_focus(GTK_WIDGET(combo.Entry()));
  e2e::Pump(200);
  combo.SetText("");
  Xdotool("type --delay 20 one.example");
  Xdotool("key Return");
  ASSERT_TRUE(PumpUntil([&] { return events.enters == 1; }));
  EXPECT_EQ(combo.Text(), "one.example");
  EXPECT_GT(events.changed, 5);  // one per typed character
  combo.SetText("two.example");
  gtk_widget_activate(GTK_WIDGET(combo.Entry()));
  // Both typed addresses are in the list, the newest first; picking one
  // reports it.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo.NativeWidget()), 1);
  ASSERT_EQ(events.picked, std::vector<std::string>{"one.example"});
  EXPECT_EQ(combo.Text(), "one.example");

  gtk::GtkEdit single(EditKind::SingleLine);
  single.SetBounds(Rect::FromBounds(10, 60, 300, 30));
  single.SetParent(&host);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(single.NativeWidget()); }));
  gtk_widget_grab_focus(single.NativeWidget());
  ASSERT_TRUE(PumpUntil([&] { return events.focus_lost >= 1; }));
}

// The pixels of a window as the X server has them.
class WindowShot {
 public:
  explicit WindowShot(GtkWidget* window) : window_(gtk_widget_get_window(window)) {}
  ~WindowShot() { Drop(); }
  // Takes shots until done holds for one.
  bool TakeUntil(const std::function<bool()>& done) {
    return PumpUntil([&] {
      Drop();
      shot_ = gdk_pixbuf_get_from_window(window_, 0, 0, gdk_window_get_width(window_),
                                         gdk_window_get_height(window_));
      return shot_ && done();
    });
  }
  int Pixel(int x, int y) const {
    const guchar* p = gdk_pixbuf_get_pixels(shot_) + y * gdk_pixbuf_get_rowstride(shot_) +
                      x * gdk_pixbuf_get_n_channels(shot_);
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }

 private:
  void Drop() {
    if (shot_) g_object_unref(shot_);
    shot_ = nullptr;
  }
  GdkWindow* window_;
  GdkPixbuf* shot_ = nullptr;
};

// The theme's least height for a field and for the combo's button is
// 34 px; a project's address bar 22 px high was drawn 34 high, over what
// lies below it.
TEST(EditTest, FieldsKeepTheHeightTheProjectGivesThem) {
  e2e::TestHostWindow host(400, 300);
  struct Case {
    EditKind kind;
    int height;
  } cases[] = {{EditKind::AddressCombo, 22}, {EditKind::SingleLine, 22}, {EditKind::AddressCombo, 20},
               {EditKind::SingleLine, 40}};
  std::vector<std::unique_ptr<gtk::GtkEdit>> fields;
  std::vector<int> tops;
  for (const Case& c : cases) {
    tops.push_back(tops.empty() ? 10 : tops.back() + cases[tops.size() - 1].height + 20);
    fields.push_back(std::make_unique<gtk::GtkEdit>(c.kind));
    fields.back()->SetBounds(Rect::FromBounds(10, tops.back(), 300, c.height));
    fields.back()->SetParent(&host);
    fields.back()->SetText("file:///a/page.htm");
  }
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(fields.back()->NativeWidget()); }));
  WindowShot shot(host.NativeWidget());
  // Right of the text, the field's own white.
  auto white_inside = [&](size_t i) {
    return (shot.Pixel(220, tops[i] + cases[i].height / 2) & 0xF0F0F0) == 0xF0F0F0;
  };
  ASSERT_TRUE(shot.TakeUntil([&] { return white_inside(fields.size() - 1); }));
  const int background = shot.Pixel(390, 290);
  for (size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE("field " + std::to_string(i));
    GtkWidget* root = fields[i]->NativeWidget();
    EXPECT_EQ(gtk_widget_get_allocated_height(root), cases[i].height);
    EXPECT_EQ(gtk_widget_get_allocated_width(root), 300);
    // Nothing of the field shows below its designed bottom.
    int drawn_below = 0;
    for (int x = 12; x < 308; ++x) drawn_below += shot.Pixel(x, tops[i] + cases[i].height + 2) != background;
    EXPECT_EQ(drawn_below, 0);
    EXPECT_TRUE(white_inside(i));
  }
}

// Without its border an address bar is placed 3 pixels up and left, 22
// wider and 6 higher than designed: only its text field shows, on the
// designed rectangle; frame and drop-down button do not.
TEST(EditTest, AnAddressBarWithoutBorderShowsOnlyItsFieldWhereDesigned) {
  e2e::TestHostWindow host(400, 300);
  gtk::GtkEdit combo(EditKind::AddressCombo);
  combo.SetBorder(false);
  combo.SetColour(0x00FFFF);  // yellow
  combo.SetItemHeight(20);
  combo.SetBounds(Rect::FromBounds(100 - 3, 100 - 3, 200 + 22, 20 + 6));
  combo.SetParent(&host);
  WindowShot shot(host.NativeWidget());
  ASSERT_TRUE(shot.TakeUntil([&] { return shot.Pixel(150, 110) == 0xFFFF00; }));
  const int background = shot.Pixel(390, 290);
  // The field fills the designed rectangle, corners included.
  for (auto [x, y] : {std::pair{100, 100}, {299, 100}, {100, 119}, {299, 119}, {200, 110}})
    EXPECT_EQ(shot.Pixel(x, y), 0xFFFF00) << x << "," << y;
  // Around it, where frame and button would lie, the window shows.
  for (auto [x, y] : {std::pair{98, 110}, {200, 98}, {200, 121}, {305, 110}, {315, 100}, {317, 121}})
    EXPECT_EQ(shot.Pixel(x, y), background) << x << "," << y;
  // Given its border again, the button is back.
  combo.SetBorder(true);
  ASSERT_TRUE(shot.TakeUntil([&] { return shot.Pixel(310, 110) != background; }));
}

TEST(OverlayTest, LabelsAndViewsOnControlsShowOnTopClippedAndLetClicksThrough) {
  e2e::TestHostWindow host(400, 300);
  gtk::GtkEdit edit(EditKind::SingleLine);
  edit.SetBounds(Rect::FromBounds(20, 40, 300, 30));
  edit.SetParent(&host);
  // Wider than the edit field: what lies beyond it is cut off.
  gtk::GtkLabel label;
  label.SetBounds(Rect::FromBounds(10, 4, 600, 20));
  label.SetText("on the edit field");
  label.SetParent(&edit);
  gtk::GtkBrowser view;
  view.SetBounds(Rect::FromBounds(0, 100, 200, 150));
  view.SetParent(&host);
  gtk::GtkLabel on_view;
  on_view.SetBounds(Rect::FromBounds(5, 5, 100, 20));
  on_view.SetText("on the view");
  on_view.SetParent(&view);

  ASSERT_TRUE(PumpUntil([&] {
    return gtk_widget_get_mapped(label.NativeWidget()) && gtk_widget_get_mapped(on_view.NativeWidget());
  }));
  ASSERT_TRUE(PumpUntil([&] {
    Point edit_at = ScreenOrigin(edit.NativeWidget()), label_at = ScreenOrigin(label.NativeWidget());
    return label_at.x == edit_at.x + 10 && label_at.y == edit_at.y + 4;
  }));
  Point view_at = ScreenOrigin(view.NativeWidget()), on_view_at = ScreenOrigin(on_view.NativeWidget());
  EXPECT_EQ(on_view_at.x, view_at.x + 5);
  EXPECT_EQ(on_view_at.y, view_at.y + 5);
  // The label is clipped to the edit field: the overlay's window has the
  // edit field's size (GTK gives the field at least its own height).
  GtkWidget* overlay = gtk_widget_get_parent(label.NativeWidget());
  ASSERT_NE(overlay, nullptr);
  const int edit_w = gtk_widget_get_allocated_width(edit.NativeWidget());
  const int edit_h = gtk_widget_get_allocated_height(edit.NativeWidget());
  EXPECT_EQ(edit_w, 300);
  ASSERT_TRUE(PumpUntil([&] {
    return gtk_widget_get_allocated_width(overlay) == edit_w && gtk_widget_get_allocated_height(overlay) == edit_h;
  }));
  EXPECT_EQ(gdk_window_get_width(gtk_widget_get_window(overlay)), edit_w);

  // A click beside the label reaches the edit field below the overlay.
  gtk_window_present(GTK_WINDOW(host.NativeWidget()));
  e2e::Pump(200);
  Point edit_at = ScreenOrigin(edit.NativeWidget());
  Xdotool("mousemove " + std::to_string(edit_at.x + 200) + " " + std::to_string(edit_at.y + 26) + " click 1");
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_has_focus(edit.NativeWidget()); }));
}

TEST(TimerTest, TicksOnlyWhileEnabledWithAPositiveInterval) {
  gtk::GtkTimer timer;
  int ticks = 0;
  timer.SetHandler([&] { ++ticks; });
  timer.SetInterval(30);
  e2e::Pump(150);
  EXPECT_EQ(ticks, 0);  // not enabled yet
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  timer.SetInterval(0);
  int stopped_at = ticks;
  e2e::Pump(150);
  EXPECT_EQ(ticks, stopped_at);
  // A handler that stops its own timer ticks once.
  timer.SetHandler([&] {
    ++ticks;
    timer.SetEnabled(false);
  });
  timer.SetInterval(20);
  ASSERT_TRUE(PumpUntil([&] { return ticks > stopped_at; }));
  e2e::Pump(200);
  EXPECT_EQ(ticks, stopped_at + 1);
  EXPECT_FALSE(timer.IsEnabled());
}

// A silent PCM WAV file of the given length.
void WriteWav(const std::string& path, int milliseconds) {
  const std::uint32_t rate = 8000, samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + samples);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate);
  u16(1);
  u16(8);
  out << "data";
  u32(samples);
  for (std::uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>(128));
}

TEST(SoundTest, BlockingPlaybackIsBoundedAndMissingFilesAreSilent) {
  e2e::PageFolder folder;
  std::string long_sound = folder.Path() + "/long.wav";
  WriteWav(long_sound, 5000);
  gtk::GstSoundPlayer player;
  auto start = std::chrono::steady_clock::now();
  player.PlaySync(long_sound, 400);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  // A short sound is waited for to its end (GStreamer plays into a null
  // sink when the machine has no audio device).
  std::string short_sound = folder.Path() + "/short.wav";
  WriteWav(short_sound, 600);
  start = std::chrono::steady_clock::now();
  player.PlaySync(short_sound, 5000);
  took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(500));
  EXPECT_LT(took, std::chrono::milliseconds(3000));
  start = std::chrono::steady_clock::now();
  player.PlaySync(folder.Path() + "/missing.wav", 5000);
  player.PlayAsync(folder.Path() + "/missing.wav");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  std::string garbage = folder.Path() + "/garbage.wav";
  std::ofstream(garbage) << "not a sound";
  start = std::chrono::steady_clock::now();
  player.PlaySync(garbage, 5000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
  player.PlayAsync(long_sound);  // returns at once
}

TEST(WebPanelTest, FavouritesListOpensTheChosenLinkInTheBrowser) {
  e2e::PageFolder folder;
  folder.Write("page.html", "<html><head><title>Chosen</title></head></html>");
  folder.Write("Favorites/Zeta.url", "[InternetShortcut]\r\nURL=about:blank\r\n");
  folder.Write("Favorites/Alpha.url", "[InternetShortcut]\r\nURL=" + folder.Uri("page.html") + "\r\n");
  folder.Write("Favorites/notes.txt", "not a link");
  e2e::TestHostWindow host(600, 400);
  gtk::GtkWebPanel panel({}, folder.Path() + "/Favorites");
  panel.SetBounds(Rect::FromBounds(0, 0, 600, 400));
  panel.SetParent(&host);
  panel.SetFavoritesWidth(150, 3);
  EXPECT_EQ(panel.FavoritesWidth(), 150);
  ASSERT_EQ(panel.Favorites().size(), 2u);
  EXPECT_EQ(panel.Favorites()[0].first, "Alpha");
  ASSERT_TRUE(PumpUntil([&] {
    GtkAllocation a;
    gtk_widget_get_allocation(panel.NativeBrowser().NativeWidget(), &a);
    return a.x >= 150;
  }));
  // Choosing the first entry opens it.
  GtkWidget* list = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(panel.NativeWidget()));
  GtkWidget* scroller = GTK_WIDGET(children->data);
  g_list_free(children);
  list = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(scroller))));
  g_signal_emit_by_name(list, "row-activated", gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0));
  ASSERT_TRUE(PumpUntil([&] { return panel.Browser().LocationURL() == folder.Uri("page.html"); }));
  panel.SetFavoritesWidth(0, 0);
  ASSERT_TRUE(PumpUntil([&] {
    GtkAllocation a;
    gtk_widget_get_allocation(panel.NativeBrowser().NativeWidget(), &a);
    return a.x == 0 && a.width == 600;
  }));
}

// A skinned window of 300 × 200 on the screen, its size allocated.
void ShowWindow(gtk::GtkSkinWindow& window) {
  window.SetBounds(Rect::FromBounds(0, 0, 300, 200));
  window.SetVisible(true);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(window.ChildContainer()) == 300; }));
}

void FollowAllEdges(gtk::GtkLabel& control, gtk::GtkSkinWindow& window) {
  control.SetParent(&window);
  control.SetAnchors(kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);
}

TEST(AnchorTest, AnchoredControlsFollowTheirParentsEdges) {
  e2e::TestHostWindow host(400, 300);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(host.ChildContainer()) == 400; }));
  gtk::GtkLabel stretched, right, free;
  stretched.SetParent(&host);
  stretched.SetAnchors(kAnchorLeft | kAnchorRight | kAnchorTop);
  stretched.SetBounds(Rect::FromBounds(10, 10, 100, 20));
  right.SetParent(&host);
  right.SetAnchors(kAnchorRight | kAnchorBottom);
  right.SetBounds(Rect::FromBounds(300, 250, 50, 20));
  free.SetParent(&host);
  free.SetAnchors(0);
  free.SetBounds(Rect::FromBounds(100, 100, 40, 20));
  gtk_window_resize(GTK_WINDOW(host.NativeWidget()), 600, 400);
  ASSERT_TRUE(PumpUntil([&] { return stretched.GetBounds().Width() == 300; }));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(stretched.NativeWidget()) == 300; }));
  EXPECT_EQ(right.GetBounds(), Rect::FromBounds(500, 350, 50, 20));
  EXPECT_EQ(free.GetBounds(), Rect::FromBounds(150, 133, 40, 20));
}

// The runtime shows its window, asks for the designed size and places the
// main web view for that size before the server has answered. The view
// must get the place it was given, not be stretched by the difference
// between the old size and the new one.
TEST(AnchorTest, APlacementMadeWhileTheWindowResizesIsForTheNewSize) {
  gtk::GtkSkinWindow window;
  ASSERT_NO_FATAL_FAILURE(ShowWindow(window));
  gtk::GtkLabel view;
  FollowAllEdges(view, window);
  window.SetBounds(Rect::FromBounds(0, 0, 520, 400));
  view.SetBounds(Rect::FromBounds(10, 20, 480, 360));
  ASSERT_EQ(gtk_widget_get_allocated_width(window.ChildContainer()), 300) << "the resize was not pending";
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(window.ChildContainer()) == 520; }));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_height(view.NativeWidget()) > 1; }));
  e2e::Pump(200);
  GtkAllocation placed;
  gtk_widget_get_allocation(view.NativeWidget(), &placed);
  EXPECT_EQ(placed.width, 480);
  EXPECT_EQ(placed.height, 360);
  EXPECT_EQ(view.GetBounds(), Rect::FromBounds(10, 20, 480, 360));
  // Later resizes still move the anchored edges.
  window.SetBounds(Rect::FromBounds(0, 0, 620, 450));
  ASSERT_TRUE(PumpUntil([&] { return view.GetBounds() == Rect::FromBounds(10, 20, 580, 410); }));
}

// The runtime places the main view again whenever a page commits and
// completes, mostly where it already is. GtkFixed queues a resize for every
// move, and the whole skinned window was painted twice per page load.
TEST(AnchorTest, PlacingAControlWhereItIsPaintsNothing) {
  gtk::GtkSkinWindow window;
  ASSERT_NO_FATAL_FAILURE(ShowWindow(window));
  gtk::GtkLabel label;
  FollowAllEdges(label, window);
  label.SetBounds(Rect::FromBounds(10, 20, 200, 100));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(label.NativeWidget()) == 200; }));
  e2e::Pump(200);
  int draws = 0;
  const gulong handler = g_signal_connect(window.NativeWidget(), "draw",
                                          G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) -> gboolean {
                                            ++*static_cast<int*>(count);
                                            return FALSE;
                                          }),
                                          &draws);
  label.SetBounds(Rect::FromBounds(10, 20, 200, 100));
  e2e::Pump(300);
  EXPECT_EQ(draws, 0);
  // A real move still reaches GTK.
  label.SetBounds(Rect::FromBounds(30, 40, 150, 60));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(label.NativeWidget()) == 150; }));
  GtkAllocation placed;
  gtk_widget_get_allocation(label.NativeWidget(), &placed);
  EXPECT_EQ(placed.x, 30);
  EXPECT_EQ(placed.y, 40);
  EXPECT_GT(draws, 0);
  g_signal_handler_disconnect(window.NativeWidget(), handler);
}

}  // namespace
}  // namespace ambrelet
