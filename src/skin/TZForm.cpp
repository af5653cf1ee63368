#include "skin/TZForm.h"

namespace ambrelet {

TZForm::TZForm(IWindow& window) : TZPaintBox(window, window), window_(window) {}

void TZForm::NotifyChanged() {
  if (update_count_ == 0 && OnChange) OnChange();
}

void TZForm::SizeChanged() {
  buffer_ready_ = false;
  // The bitmap rectangle follows the client size in every mode but
  // smNormal; a stale one would paint the old size.
  DropCache();
}

}  // namespace ambrelet
