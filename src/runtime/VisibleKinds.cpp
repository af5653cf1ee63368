/*
 * Builds a fixed table of seven visible kinds, each pairing the kind's description (found by block
 * name) with how the loader gets the object for a block and with a function listing its reader's
 * keys. The MainDialog and Web kinds hand back the host's own objects; the other five have the
 * host create a new object. FindVisibleKind looks a block name up in that table.
 */
#include "runtime/VisibleKinds.h"

#include <array>

#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

namespace {

// Lists the key of each reader T declares, in the order T::KeyReaders() gives them.
template <class T>
std::vector<std::string_view> KeysOf() {
  std::vector<std::string_view> keys;
  for (const KeyReader<T>& reader : T::KeyReaders()) keys.push_back(reader.key);
  return keys;
}

// A plain function of the object_for_block type: each call makes one more object of T, owned by
// the host.
template <class T>
TBVisual& Created(TQXBuilder& host) {
  return host.CreateObject<T>();
}

const std::array<TVisibleKind, 7>& Table() {
  // Built on the first call only; every later call returns the same array.
  static const std::array<TVisibleKind, 7> table = {{
      {*FindKind("MainDialog"), [](TQXBuilder& h) -> TBVisual& { return h.MainDialog(); },
       KeysOf<TBMainDialog>},
      {*FindKind("Web"), [](TQXBuilder& h) -> TBVisual& { return h.MainWeb(); }, KeysOf<TBMainWeb>},
      {*FindKind("Toolweb"), Created<TBToolWeb>, KeysOf<TBToolWeb>},
      {*FindKind("Panel"), Created<TBPanel>, KeysOf<TBPanel>},
      {*FindKind("Label"), Created<TBLabel>, KeysOf<TBLabel>},
      {*FindKind("Button"), Created<TBButton>, KeysOf<TBButton>},
      {*FindKind("Edit"), Created<TBEdit>, KeysOf<TBEdit>},
  }};
  return table;
}

}  // namespace

std::span<const TVisibleKind> VisibleKinds() { return Table(); }

// Linear search; the first kind whose block matches exactly wins.
const TVisibleKind* FindVisibleKind(std::string_view block) {
  for (const TVisibleKind& kind : Table()) {
    if (kind.spec.block == block) return &kind;
  }
  return nullptr;
}

}  // namespace ambrelet
