#pragma once
// The visible kinds of the object description (project/ObjectKinds): for
// each, how the loader gets the object a block is read into, and the keys
// its reader knows. The loader and the state blocks find kinds here; a unit
// test proves each kind's readers against its description.

#include <span>
#include <string_view>
#include <vector>

#include "project/ObjectKinds.h"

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

}  // namespace ambrelet
