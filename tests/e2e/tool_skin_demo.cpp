// A skinned window to look at and to drive from scripts: a key-coloured
// outline with rounded corners and a round hole, nine-part stretching
// while the window is resized, and a four-state button.
//
//   tool_skin_demo [--x N] [--y N] [--width N] [--height N]
//                  [--animate] [--exit-after MS]
//
// Left-drag on the skin moves the window, right-drag resizes it. The
// program prints "ready" once the window is shown, "click" for every
// button click and "size W H" after every size change.

#include <gtk/gtk.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gtk/GdkPixbufDecoder.h"
#include "platform/gtk/GtkImageControl.h"
#include "platform/gtk/GtkSkinWindow.h"
#include "skin/KMediaList.h"
#include "skin/SkinShape.h"
#include "skin/TWexButton.h"
#include "skin/TWexForm.h"
#include "skin_pictures.h"

using namespace ambrelet;

namespace {

// Gives a skin the same alpha mode and the magenta key colour that the pictures from
// skin_pictures.h paint outside the outline and inside the round hole; used for both the form and
// the button.
void SkinLikeTheRuntime(KGraphic& skin) {
  skin.SetAlphaMode(4);
  skin.SetKeyColor(demo::kKeyColour);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int x = 100, y = 100, width = 300, height = 200, exit_after = 0;
  bool animate = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Reads the following argument as a number; a flag given last yields 0, and atoi also yields 0
    // for text, so "--width abc" sets width 0.
    auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (a == "--x") x = next();
    else if (a == "--y") y = next();
    else if (a == "--width") width = next();
    else if (a == "--height") height = next();
    else if (a == "--exit-after") exit_after = next();
    else if (a == "--animate") animate = true;
    else {
      std::fprintf(stderr, "tool_skin_demo: unknown option %s\n", a.c_str());
      return 2;
    }
  }

  // mkdtemp rewrites the six X's in place, so the template must be a writable array, and folder
  // points into it for the rest of main.
  char folder_template[] = "/tmp/skin-demo-XXXXXX";
  const char* folder = mkdtemp(folder_template);
  if (!folder) return 1;
  demo::WriteDemoPictures(folder);
  gtk::GdkPixbufDecoder decoder;
  Media().Configure(&decoder, nullptr);
  // The picture names below are relative to this folder, where WriteDemoPictures has just created
  // Graphics.
  Media().SetBaseFolder(folder);

  gtk::GtkSkinWindow window;
  window.SetTitle("Skin demo");
  TWexForm form(window);
  // Matches the default 300 x 200 main picture: a 40-pixel band on each side stays fixed while the
  // middle stretches.
  form.Skin().InnerRect = demo::kMainInner;
  form.Skin().SetStretchParts(true);
  SkinLikeTheRuntime(form.Skin());
  form.Skin().SetPictureName("Graphics\\Main.bmp");
  form.SetAlphaThreshold(100);
  form.SetShape(kShapeAlpha);
  form.SetBounds(Rect::FromBounds(x, y, width, height));
  form.OnMouseDown = [&](const MouseEvent& e) {
    if (e.button == MouseButton::Left) window.StartMoveDrag();
    if (e.button == MouseButton::Right) window.StartResizeDrag();
  };
  form.OnChange = [] {};

  gtk::GtkImageControl control;
  control.SetParent(&window);
  control.SetBounds(Rect::FromBounds(40, 40, 1, 1));
  control.SetTooltip("A four-state button");
  TWexButton button(control);
  button.SetImageNormal("Graphics\\ButtonNormal.bmp");
  button.SetImageOver("Graphics\\ButtonOver.bmp");
  button.SetImagePressed("Graphics\\ButtonPressed.bmp");
  button.SetImageDisabled("Graphics\\ButtonDisabled.bmp");
  SkinLikeTheRuntime(button.Skin());
  button.SetAlphaThreshold(100);
  button.SetShape(kShapeAlpha);
  button.ShowImageState(TWexButton::kNormal);
  button.OnClick = [] {
    std::printf("click\n");
    std::fflush(stdout);
  };

  struct Listener : IWindowListener {
    void OnShown() override {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  } shown;
  window.SetWindowListener(&shown);
  window.SetVisible(true);

  // Lives on main's stack until gtk_main returns, so the pointer handed to the timeout stays valid
  // while callbacks can run.
  struct Animation {
    TWexForm* form;
    int x, y, step = 0;
  } animation{&form, x, y};
  if (animate) {
    g_timeout_add(30, [](gpointer p) -> gboolean {
      auto* a = static_cast<Animation*>(p);
      // step cycles through 80 phases, and grow climbs 0 to 40 and falls back. For example, phase
      // 50 gives grow 30, which is 600 x 380. At 30 ms per tick, one cycle takes 2.4 s and spans
      // 300 x 200 to 700 x 440.
      const int phase = a->step++ % 80;
      const int grow = phase < 40 ? phase : 80 - phase;
      // Keeps the starting x and y, so only the size changes.
      a->form->SetBounds(Rect::FromBounds(a->x, a->y, 300 + grow * 10, 200 + grow * 6));
      std::printf("size %d %d\n", 300 + grow * 10, 200 + grow * 6);
      std::fflush(stdout);
      return G_SOURCE_CONTINUE;
    }, &animation);
  }
  // Zero or a negative value adds no timer, and gtk_main then runs until something else quits it.
  if (exit_after > 0)
    g_timeout_add(static_cast<guint>(exit_after), [](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }, nullptr);
  gtk_main();
  Media().Clear();
  // The files go first, then Graphics, then the folder, because a folder can only be removed once
  // it is empty. The names must match those written by WriteDemoPictures.
  std::string rm = std::string(folder) + "/Graphics";
  for (const char* n : {"Main.bmp", "ButtonNormal.bmp", "ButtonOver.bmp", "ButtonPressed.bmp", "ButtonDisabled.bmp"})
    std::remove((rm + "/" + n).c_str());
  std::remove(rm.c_str());
  std::remove(folder);
  return 0;
}
