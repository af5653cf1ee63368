#pragma once
// The one description of every kind of block a project file holds: its
// block name, the keys its reader knows with their types, and the nested
// blocks it reads. The loader, the state blocks and the check pass find
// kinds here; each kind's key readers are proven against it by a test, so
// a key added to a kind and not here (or the reverse) fails the build's
// tests.

#include <span>
#include <string>
#include <string_view>

namespace ambrelet {

enum class KeyType {
  Text,
  Number,
  Flag,        // true only for exactly "1"
  Colour,      // a number
  Picture,     // a file below the project folder
  Sound,       // a file below the project folder, or "<NoSound>"
  Name,        // registers the object under its value (load only)
  ObjectName,  // names another object
  StateName,   // names a state
  Alignment,   // anchors
  FontStyle,   // one style word a line
  Origins,     // http(s) origins, separated by blanks or commas (load only)
  Permissions, // what pages may ask for, separated by blanks or commas (load only)
  Sandbox,     // "Required" or nothing (load only)
};

struct KeySpec {
  std::string_view name;
  KeyType type;
  // For authors (docs/authoring/reference.md is made from these): what the
  // object is without the key ("" when it depends on more than the key),
  // and what the key does, in a few words.
  std::string_view default_value;
  std::string_view meaning;
};

enum class KindRole {
  Fixed,    // the host's own object ("Main Dialog", "Main Web"); blocks add to it
  Created,  // every top-level block creates one; state blocks name it
  Nested,   // read inside another block (actions and scans)
};

struct KindSpec {
  std::string_view block;       // the value of its "Object=" line
  KindRole role;
  std::string_view fixed_name;  // Fixed kinds: the name the host registers
  std::span<const std::string_view> nested;  // nested blocks its reader opens
  std::span<const KeySpec> keys;
  std::string_view summary;  // one sentence for authors
};

// What a key type means, for authors.
std::string_view KeyTypeName(KeyType type);

// Every kind with keys: MainDialog, Web, Toolweb, Panel, Label, Button,
// Edit, then the nested Action and Hook.
std::span<const KindSpec> ObjectKinds();
// The kind of a block name; nullptr for blocks that are no kind with keys
// (Bitmaps, GlobalVars, State) and for unknown names.
const KindSpec* FindKind(std::string_view block);
// The key of a kind; nullptr when the kind does not know it.
const KeySpec* FindKey(const KindSpec& kind, std::string_view key);

// Top-level blocks the loader reads: the kinds with role Fixed or Created,
// and these three with a grammar of their own.
inline constexpr std::string_view kBitmapsBlock = "Bitmaps";
inline constexpr std::string_view kGlobalVarsBlock = "GlobalVars";
inline constexpr std::string_view kStateBlock = "State";
// A top-level block name the loader reads.
bool IsTopLevelBlock(std::string_view block);

}  // namespace ambrelet
