#pragma once
// A visible object of a host window. The object model sees its host only
// as the owner of objects; the visible kinds work with the whole runtime
// host (its window, platform, skin and web panel).

#include <string>
#include <string_view>

#include "behaviour/TBControl.h"
#include "project/ObjectKinds.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

class TBVisual : public TBControl {
 public:
  // block: the kind's block name in ObjectKinds.
  TBVisual(TQXBuilder& host, std::string_view block) : TBControl(host, block), host_(host) {
    host.CountControl(block);
  }

  TQXBuilder& Host() const { return host_; }

  // After the loader read the object's block.
  virtual void LoadFollowUp() {}
  // After a state block re-read the object.
  virtual void StateFollowUp() {}

  // Where a control designed at (left, top) with width stands in the host
  // window as it is now: the horizontal edges follow its anchors, the top
  // moves with the window's bottom unless it is anchored at the top.
  struct Row {
    int left = 0;
    int top = 0;
    int width = 0;
  };
  Row PlaceRow(Anchors anchors, int left, int top, int width) const;

 protected:
  // The reader of the Name key (Field: where the kind keeps its name): at
  // load the object takes the name and is registered under it; a state
  // block never renames.
  template <auto Field, class T>
  static void ReadNameKey(T& object, const std::string& value, int mode) {
    if (mode != kLoadMode) return;
    object.*Field = value;
    object.host_.Objects().Add(value, &object);
  }

 private:
  TQXBuilder& host_;
};

}  // namespace ambrelet
