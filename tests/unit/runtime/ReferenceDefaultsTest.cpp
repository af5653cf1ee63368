// The defaults the authors' reference gives are the readers' own: for
// every key with a documented default, a project that spells the default
// out shows exactly what one without the key shows (windows, controls,
// views and timers of the fake platform, after the start-up). A reader
// whose default changes, or a table that documents another one, fails.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "RuntimeTestSupport.h"
#include "project/ObjectKinds.h"
#include "runtime/VisibleKinds.h"

namespace ambrelet {
namespace {

using runtime_test::HostFixture;
using runtime_test::TextProject;

std::string RectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// What the fake platform shows, in creation order.
std::string Snapshot(const fake::FakePlatform& p) {
  std::ostringstream out;
  for (const auto* w : p.windows) {
    out << "window " << RectText(w->bounds) << " visible " << w->visible << " above " << w->keep_above << " state "
        << static_cast<int>(w->state) << " background " << w->background << " region " << w->has_region << "/"
        << w->region.size() << " min " << w->min_size.width << "x" << w->min_size.height << "\n";
  }
  for (const auto* c : p.image_controls) {
    out << "image " << RectText(c->bounds) << " visible " << c->visible << " anchors " << c->anchors << " enabled "
        << c->enabled << " tooltip " << c->tooltip << " region " << c->has_region << "\n";
  }
  for (const auto* l : p.labels) {
    out << "label " << RectText(l->bounds) << " visible " << l->visible << " anchors " << l->anchors << " text " << l->text
        << " colour " << l->colour << " transparent " << l->transparent << " font " << l->font.name << "/"
        << l->font.colour << "/" << l->font.height << "/" << l->font.styles << "\n";
  }
  for (const auto* e : p.edits) {
    out << "edit " << static_cast<int>(e->kind) << " " << RectText(e->bounds) << " visible " << e->visible << " anchors "
        << e->anchors << " text " << e->text << " colour " << e->colour << " border " << e->border << "\n";
  }
  for (const auto* b : p.browsers) {
    out << "browser " << RectText(b->bounds) << " visible " << b->visible << " anchors " << b->anchors << " scroll bars "
        << b->scroll_bars << " zoom " << b->zoom << " agent " << b->user_agent << " pages " << b->history.size() << "\n";
  }
  for (const auto* t : p.timers) out << "timer " << t->Interval() << " " << t->IsEnabled() << "\n";
  for (const auto& s : p.sounds) out << "sound " << s << "\n";
  return out.str();
}

// A project of one block of the kind (named "X" when its kind makes named
// objects), placed by the normal state, with extra lines in the block.
std::string ProjectWith(const KindSpec& kind, const std::string& extra) {
  const bool named = kind.role == KindRole::Created;
  std::string block = "Object=" + std::string(kind.block) + "\n" + (named ? "Name=X\n" : "") + extra;
  if (kind.block == "Edit" && extra.rfind("Style=", 0) != 0) block += "Style=Simple\n";
  std::string text = "Object=MainDialog\nBitmap=Graphics\\skin.bmp\nNormalState=Normal\nend\n";
  if (kind.block != "MainDialog") text += block + "end\n";
  else text = "Object=MainDialog\nBitmap=Graphics\\skin.bmp\nNormalState=Normal\n" + extra + "end\n";
  text += "Object=State\nName=Normal\nObject=MainDialog\nBitmap=Graphics\\skin.bmp\nend\n";
  if (kind.block != "MainDialog") text += "Object=" + std::string(kind.block) + "\n" + (named ? "Name=X\n" : "") + "end\n";
  return text + "endState\n";
}

std::string Shown(const std::string& body) {
  TextProject project(body);
  HostFixture fx(project.folder.Path());
  project.folder.Write("Graphics/skin.bmp", "x");
  fx.AddPicture("Graphics\\skin.bmp", runtime_test::Picture(runtime_test::kSkinW, runtime_test::kSkinH));
  fx.Create().FormShow();
  return Snapshot(*fx.platform);
}

TEST(ReferenceDefaults, SpellingOutTheDocumentedDefaultChangesNothing) {
  int compared = 0;
  for (const TVisibleKind& kind : VisibleKinds()) {
    const std::string without = Shown(ProjectWith(kind.spec, ""));
    for (const KeySpec& key : kind.spec.keys) {
      if (key.default_value.empty()) continue;
      const std::string line = std::string(key.name) + "=" + std::string(key.default_value) + "\n";
      EXPECT_EQ(Shown(ProjectWith(kind.spec, line)), without)
          << kind.spec.block << " " << line << "  the reference gives this default; the reader's is another";
      ++compared;
    }
  }
  ASSERT_GT(compared, 0);
}

}  // namespace
}  // namespace ambrelet
