#include "behaviour/TBBehaviour.h"

#include "behaviour/TBActionList.h"
#include "base/Text.h"
#include "project/TObjectHost.h"

namespace ambrelet {

void TBBehaviour::LoadBlock(const Lines& lines, std::size_t& index, int mode) {
  NextLine(lines, index);
  while (lines[index] != "end") {
    if (KeyOf(lines[index]) == "ActionList") {
      auto& list = Owner().CreateObject<TBActionList>();
      Lists_.emplace_back(ValueOf(lines[index]), &list);
      // The list's own header line follows; the list starts reading there.
      NextLine(lines, index);
      list.LoadBlock(lines, index, mode);
    }
    NextLine(lines, index);
  }
}

TBActionList* TBBehaviour::FindList(const std::string& name) const {
  for (const auto& [list_name, list] : Lists_) {
    if (SameText(list_name, name)) return list;
  }
  return nullptr;
}

}  // namespace ambrelet
