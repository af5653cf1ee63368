#pragma once
// The visible kinds of the object description (project/ObjectKinds): for
// each, how the loader gets the object a block is read into, and the keys
// its reader knows. The loader and the state blocks find kinds here; a unit
// test proves each kind's readers against its description.

#include <span>
#include <string_view>
#include <vector>

#include "project/ObjectKinds.h"
#include "project/Registry.h"
#include "project/TBWex.h"

namespace ambrelet {

class TBVisual;
class TQXBuilder;

struct TVisibleKind {
  const KindSpec& spec;
  // The object a top-level block is read into: the host's own object for a
  // fixed kind, a new one for a created kind.
  TBVisual& (*object_for_block)(TQXBuilder& host);
  // The keys the kind's reader acts on.
  std::vector<std::string_view> (*read_keys)();
};

std::span<const TVisibleKind> VisibleKinds();
// nullptr when block is no visible kind.
const TVisibleKind* FindVisibleKind(std::string_view block);

// The object as the visible kind T (TBToolWeb, TBPanel, ...) when its
// description is T's; nullptr for any other object or none. Every object
// of a visible kind is made by the table above as that class.
template <class T>
T* AsKind(TBWex* object) {
  if (object == nullptr || object->Kind() == nullptr || object->Kind()->block != T::kBlock) return nullptr;
  return static_cast<T*>(object);
}

// Every registered object of the visible kind T, in registry order. An
// action run by f may register more objects, so the list is walked by
// index (the new ones are visited too).
template <class T, class F>
void ForEachOfKind(const ObjectRegistry& registry, F&& f) {
  const auto& entries = registry.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (T* object = AsKind<T>(entries[i].second)) f(*object);
  }
}

}  // namespace ambrelet
