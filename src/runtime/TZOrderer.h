#pragma once
// Collects visible controls with their ZOrder numbers and restacks them:
// higher numbers in front, equal numbers in registration order.

#include <string>
#include <utility>
#include <vector>

namespace ambrelet {

class IWidget;

class TZOrderer {
 public:
  struct Entry {
    std::string order;  // the decimal text of the number, as registered
    IWidget* control = nullptr;
  };

  void AddControl(IWidget* control, int zorder);
  // Sorts the entries by their number (stable) and brings each control to
  // the front in that order, so the highest number ends up in front.
  void Arrange();
  void Clear() { entries_.clear(); }

  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace ambrelet
