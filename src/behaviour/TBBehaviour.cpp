/*
 * Keeps a behaviour's action lists as name and pointer pairs in creation order. The host window
 * creates each list, and lookup ignores case, so the first of two equal names wins.
 */
#include "behaviour/TBBehaviour.h"

#include "behaviour/TBActionList.h"
#include "base/Text.h"
#include "project/TObjectHost.h"

namespace ambrelet {

TBActionList& TBBehaviour::AddList(const std::string& name) {
  auto& list = Owner().CreateObject<TBActionList>();
  list.SetName(name);  // for the trace
  Lists_.emplace_back(name, &list);
  return list;
}

TBActionList* TBBehaviour::FindList(const std::string& name) const {
  for (const auto& [list_name, list] : Lists_) {
    if (SameText(list_name, name)) return list;
  }
  return nullptr;
}

}  // namespace ambrelet
