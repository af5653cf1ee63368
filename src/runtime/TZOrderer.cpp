#include "runtime/TZOrderer.h"

#include <string>
#include <utility>

#include "platform/ports/Widgets.h"
#include "base/Text.h"

namespace ambrelet {

void TZOrderer::AddControl(IWidget* control, int zorder) {
  entries_.push_back({std::to_string(zorder), control});
}

void TZOrderer::Arrange() {
  // Neighbour exchanges only when the first is greater: equal numbers keep
  // their order of registration.
  const std::size_t n = entries_.size();
  for (std::size_t pass = 0; pass < n; ++pass) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (StrToInt(entries_[i].order) > StrToInt(entries_[i + 1].order)) {
        std::swap(entries_[i], entries_[i + 1]);
      }
    }
  }
  for (const Entry& entry : entries_) {
    if (entry.control != nullptr) entry.control->BringToFront();
  }
}

}  // namespace ambrelet
