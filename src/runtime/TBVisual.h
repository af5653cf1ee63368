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
  TBVisual(TQXBuilder& host, std::string_view block) : TBControl(host), host_(host), kind_(*FindKind(block)) {}

  TQXBuilder& Host() const { return host_; }
  const KindSpec& Kind() const { return kind_; }

  // After the loader read the object's block.
  virtual void LoadFollowUp() {}
  // After a state block re-read the object.
  virtual void StateFollowUp() {}

 protected:
  // The Name key: at load the object takes the name and is registered
  // under it; a state block never renames.
  void ReadName(const std::string& value, int mode, std::string& field) {
    if (mode != kLoadMode) return;
    field = value;
    host_.Objects().Add(value, this);
  }

 private:
  TQXBuilder& host_;
  const KindSpec& kind_;
};

}  // namespace ambrelet
