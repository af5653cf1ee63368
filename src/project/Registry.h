#pragma once
// Ordered (name, object) lists of the host window. Names are not unique; a
// lookup ignores case and answers the first match in list order. An index
// by the folded name keeps adding and finding constant in time, so a
// project with very many objects loads in linear time.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Text.h"

namespace ambrelet {

template <class T>
class NamedRegistry {
 public:
  using Entry = std::pair<std::string, T*>;

  void Add(const std::string& name, T* object) {
    entries_.emplace_back(name, object);
    first_.try_emplace(LowerName(name), object);
  }

  T* Find(const std::string& name) const {
    const auto it = first_.find(LowerName(name));
    return it == first_.end() ? nullptr : it->second;
  }

  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t Count() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, T*> first_;  // folded name: its first object
};

class TBWex;
class TBState;
using ObjectRegistry = NamedRegistry<TBWex>;
using StateRegistry = NamedRegistry<TBState>;

}  // namespace ambrelet
