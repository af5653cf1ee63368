#pragma once
// A visible object of a host window. The object model sees its host only
// as the owner of objects; the visible kinds work with the whole runtime
// host (its window, platform, skin and web panel).

#include "behaviour/TBControl.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

class TBVisual : public TBControl {
 public:
  explicit TBVisual(TQXBuilder& host) : TBControl(host), host_(host) {}

  TQXBuilder& Host() const { return host_; }

 private:
  TQXBuilder& host_;
};

}  // namespace ambrelet
