#pragma once
// Ordered (name, object) lists of the host window. Names are not unique; a
// lookup ignores case and answers the first match in list order.

#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"

namespace ambrelet {

template <class T>
class NamedRegistry {
 public:
  using Entry = std::pair<std::string, T*>;

  void Add(const std::string& name, T* object) { entries_.emplace_back(name, object); }

  T* Find(const std::string& name) const {
    for (const auto& [key, object] : entries_) {
      if (SameText(key, name)) return object;
    }
    return nullptr;
  }

  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t Count() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

class TBWex;
class TBState;
using ObjectRegistry = NamedRegistry<TBWex>;
using StateRegistry = NamedRegistry<TBState>;

}  // namespace ambrelet
