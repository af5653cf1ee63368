/*
 * Describes each block kind a project file can hold: its role, the blocks it may contain, and its
 * keys, each with a type, a value text and a one-line meaning. Keys shared by several kinds are
 * defined once and copied into each kind's key array. ObjectKinds exposes the table, FindKind and
 * FindKey look up a block or key by exact name, KeyTypeName turns a key type into words, and
 * IsTopLevelBlock says whether a block may start at the outer level. All data is static, so
 * returned spans and pointers stay valid for the program's whole run.
 */
#include "project/ObjectKinds.h"

#include <array>

namespace ambrelet {

namespace {

using K = KeyType;

// The names of the blocks each kind accepts inside itself. Web and Toolweb share the list holding
// Hooks, only Button's list has Action, and the nested kinds get none.
constexpr std::string_view kWebNested[] = {"Behaviour", "Hooks"};
constexpr std::string_view kControlNested[] = {"Behaviour"};
constexpr std::string_view kButtonNested[] = {"Behaviour", "Action"};

// Keys that several kinds read with the same meaning.
constexpr KeySpec kName = {"Name", K::Name, "", "the object's name; other objects and actions find it by it (load only)"};
// A shared spec is copied into every kind that lists it, so changing it here changes all of them.
constexpr KeySpec kParent = {"Parent", K::ObjectName, "", "the object it sits in: \"Main Dialog\" or a panel's name (load only)"};
constexpr KeySpec kTop = {"Top", K::Number, "0", "designed top edge, in the parent's pixels"};
constexpr KeySpec kLeft = {"Left", K::Number, "0", "designed left edge, in the parent's pixels"};
constexpr KeySpec kWidth = {"Width", K::Number, "0", "designed width"};
constexpr KeySpec kHeight = {"Height", K::Number, "0", "designed height"};
constexpr KeySpec kZOrder = {"ZOrder", K::Number, "", "stacking number when a state is applied; higher stands in front"};
// The shared Visible has an empty value text; Web and Toolweb define their own Visible with "1".
constexpr KeySpec kVisible = {"Visible", K::Flag, "", "shown when exactly \"1\", hidden otherwise"};
constexpr KeySpec kAlignment = {"Alignment", K::Alignment, "left,top", "anchors: the words left, top, right, bottom it contains"};
// Example: red 10, green 20 and blue 30 give 10 + 5120 + 1966080 = 1971210.
constexpr KeySpec kColor = {"Color", K::Colour, "", "background colour (red + 256 × green + 65536 × blue)"};
constexpr KeySpec kFontname = {"Fontname", K::Text, "", "font face name"};
constexpr KeySpec kFontcolor = {"Fontcolor", K::Colour, "", "text colour"};
constexpr KeySpec kFontheight = {"Fontheight", K::Number, "", "font height; negative is the character height in pixels"};
constexpr KeySpec kFontstyle = {"Fontstyle", K::FontStyle, "", "adds Bold, Italic, Underline or StrikeOut; one word a line"};
// These three are listed so that FindKey finds them, even though their meanings say nothing uses
// them.
constexpr KeySpec kPressaction = {"Pressaction", K::Text, "", "kept, not used"};
// Named "Target" like the Action and Hook key but a separate spec; FindKey searches one kind at a
// time, so the two never meet.
constexpr KeySpec kKeptTarget = {"Target", K::ObjectName, "", "kept, not used"};
constexpr KeySpec kNavigationtarget = {"Navigationtarget", K::Text, "", "kept, not used"};
constexpr KeySpec kInvisibleColor = {"InvisibleColor", K::Colour, "", "key colour: pixels of it are cut away"};
constexpr KeySpec kStartpage = {"Startpage", K::Text, "", "page opened when the window is shown (text variables expanded)"};

// Written out instead of using the shared specs, because here Top, Left, Width and Height describe
// the window on the screen, each with the value text "0". OLeft example: a panel with Left 250
// under OLeft 200 sits at window left + 50.
constexpr KeySpec kMainDialogKeys[] = {
    {"Bitmap", K::Picture, "", "skin picture of the window, used when a state is applied"},
    {"Position", K::Text, "", "Default, Like Designed, Screencenter, Upper Left or Maximized"},
    {"StartSound", K::Sound, "<NoSound>", "WAV sound played when the window is first shown"},
    {"ExitSound", K::Sound, "<NoSound>", "WAV sound played when the window closes"},
    {"AlwaysOnTop", K::Flag, "0", "the window stays on top when \"1\""},
    {"Height", K::Number, "0", "window height when first shown"},
    {"Width", K::Number, "0", "window width when first shown"},
    {"Top", K::Number, "0", "screen position for Position=Like Designed"},
    {"Left", K::Number, "0", "screen position for Position=Like Designed"},
    {"NormalState", K::StateName, "", "state applied when the window is first shown"},
    {"PoppedState", K::StateName, "", "state applied when a page asks for a window without tool bars"},
    {"OLeft", K::Number, "0", "origin of panels' Left: a panel sits at window + Left − OLeft"},
    {"OTop", K::Number, "0", "origin of panels' Top"},
    {"BGColor", K::Colour, "0", "screen-saver background colour"},
    {"ILeft", K::Number, "0", "stretch rectangle, left (skin picture pixels)"},
    {"ITop", K::Number, "0", "stretch rectangle, top"},
    {"IRight", K::Number, "0", "stretch rectangle, right"},
    {"IBottom", K::Number, "0", "stretch rectangle, bottom"},
    {"InvisibleColor", K::Colour, "0", "key colour of the window skin: its pixels cut the outline (0 is black)"},
    // Read by "ambrelet package" only; its options win over them.
    {"Icon", K::Picture, "", "the application's icon (PNG or BMP, square, 256 × 256 best) for menus and packages"},
    {"PackageName", K::Text, "", "package name: lower-case letters, digits, \"+\", \"-\", \".\""},
    {"PackageVersion", K::Text, "", "package version, such as 1.2.0"},
    {"PackageSummary", K::Text, "", "one line that says what the application is"},
    {"PackageMaintainer", K::Text, "", "who answers for the package: Name <mail address>"},
    {"PackageLicence", K::Text, "", "the application's licence as an SPDX name (MIT, GPL-3.0-or-later, ...)"},
    {"PackageHomepage", K::Text, "", "the application's web page (https://...)"},
};

// The main web view has no Name, Parent or Alignment key; its kind carries the fixed name "Main
// Web" instead.
constexpr KeySpec kWebKeys[] = {
    kTop, kLeft, kWidth, kHeight, kStartpage,
    {"UserAgent", K::Text, "", "kept only"},
    kZOrder,
    {"Visible", K::Flag, "1", "the main web view is shown when \"1\""},
    {"ScrollBars", K::Flag, "1", "pages show scroll bars when \"1\""},
    {"NewWindow", K::Text, "", "what a page's new window does (see docs/behaviour.md)"},
    {"TrustedOrigins", K::Origins, "", "further http(s) origins whose pages may use window.external (see docs/page-scripts.md)"},
    {"Permissions", K::Permissions, "", "what pages may ask for: geolocation, camera, microphone, notifications, clipboard-read, pointer-lock, fullscreen, persistent-storage (see docs/security.md)"},
    {"Sandbox", K::Sandbox, "", "\"Required\": refuse to start where the web process sandbox cannot (see docs/security.md)"},
};

// Unlike Web, a Toolweb has a Name, a Parent and anchors, and it can reload itself every N
// seconds.
constexpr KeySpec kToolwebKeys[] = {
    kName, kParent, kTop, kLeft, kWidth, kHeight,
    {"Reload", K::Number, "0", "reload the page every N seconds (0: never)"},
    kStartpage, kZOrder,
    {"Forward", K::Flag, "0", "navigations after the first open in the main web view when \"1\""},
    kAlignment,
    {"Visible", K::Flag, "1", "shown unless \"0\" (or any text but \"1\")"},
    {"ScrollBars", K::Flag, "1", "pages show scroll bars unless \"0\" (or any text but \"1\")"},
};

// A panel has no Parent key; it is a window beside the main one, not something placed inside one.
constexpr KeySpec kPanelKeys[] = {
    kName, kTop, kLeft, kAlignment,
    {"Bitmap", K::Picture, "", "skin picture of the panel"},
    {"Style", K::Text, "", "Free (dragged), Relative (follows the window) or Menu (hides itself)"},
    kInvisibleColor, kZOrder, kVisible,
};

// Without a height a label is as high as its font's line.
constexpr KeySpec kLabelHeight = {"Height", K::Number, "", "designed height; without it, the height of the font's line"};

// Uses kLabelHeight instead of kHeight, so a label with no Height takes the height of its font's
// line.
constexpr KeySpec kLabelKeys[] = {
    kName, kParent, kTop, kLeft, kWidth, kLabelHeight, kColor,
    {"Style", K::Text, "", "Custom Text, Page Title, Status, or a fixed text"},
    {"Text", K::Text, "", "the text of a Custom Text label"},
    {"Transparent", K::Flag, "0", "the parent shows around the letters when \"1\""},
    kAlignment, kFontname, kFontcolor, kFontheight, kFontstyle, kZOrder, kPressaction, kKeptTarget,
    kNavigationtarget,
    {"Hint", K::Text, "", "kept, no tooltip is shown"},
    kVisible,
};

// A button has four picture keys but no Width or Height key.
constexpr KeySpec kButtonKeys[] = {
    kName, kParent, kTop, kLeft,
    {"Mask", K::Picture, "", "picture: normal"},
    {"Touched", K::Picture, "", "picture: pointer over it"},
    {"Pressed", K::Picture, "", "picture: pressed"},
    {"Disabled", K::Picture, "", "picture: disabled"},
    kPressaction, kKeptTarget, kAlignment, kNavigationtarget, kInvisibleColor,
    {"Sound", K::Sound, "<NoSound>", "WAV sound played on a click"},
    {"Hint", K::Text, "", "tooltip text"},
    kZOrder, kVisible,
};

// Only the Style text decides whether a field is made at all; an unknown style makes none.
constexpr KeySpec kEditKeys[] = {
    kName, kParent, kTop, kLeft, kWidth, kHeight, kColor,
    {"Style", K::Text, "", "creates the field: Simple, Registry Buffered (its text kept in the settings) or Addressbar <view> (bound to that view); any other text makes none"},
    kAlignment, kFontname, kFontcolor, kFontheight, kFontstyle, kZOrder, kVisible,
    {"ThreeD", K::Flag, "0", "border (and an address bar's drop-down button) when \"1\""},
};

// Action and Hook share their first three key names but not the specs; a Hook adds Fuzzy, Cancel
// and Source.
constexpr KeySpec kActionKeys[] = {
    {"Target", K::ObjectName, "", "the object the command goes to (Main Dialog, Main Web, a name)"},
    {"Command", K::Text, "", "the command (see Commands below)"},
    {"Parameter", K::Text, "", "its parameter, text variables expanded when it runs"},
};

constexpr KeySpec kHookKeys[] = {
    {"Target", K::ObjectName, "", "the object the command goes to"},
    {"Command", K::Text, "", "the command"},
    {"Parameter", K::Text, "", "its parameter; <_scan_> is the text the scan saw"},
    {"Fuzzy", K::Flag, "0", "match anywhere in the text when \"1\", else the whole text"},
    {"Cancel", K::Flag, "0", "a matching URL scan stops the navigation when \"1\""},
    {"Source", K::Text, "", "what the scan watches: URL, Status, Silent Status or Title Change (see below)"},
};

// The array size must equal the number of rows. The row order is the order FindKind searches and
// the order ObjectKinds returns. Only the Fixed kinds carry a fixed object name, and only Nested
// kinds have an empty list of inner blocks.
const std::array<KindSpec, 9> kKinds = {{
    {"MainDialog", KindRole::Fixed, "Main Dialog", kControlNested, kMainDialogKeys,
     "The window itself: its skin, size, placement and the states it starts in."},
    {"Web", KindRole::Fixed, "Main Web", kWebNested, kWebKeys,
     "The main web view, inside the window; its size follows the window."},
    {"Toolweb", KindRole::Created, "", kWebNested, kToolwebKeys,
     "An additional web view, on the window or on a panel."},
    {"Panel", KindRole::Created, "", kControlNested, kPanelKeys,
     "A second skinned window beside the main one, holding controls."},
    {"Label", KindRole::Created, "", kControlNested, kLabelKeys,
     "A line of text: fixed, the page title or the status text."},
    {"Button", KindRole::Created, "", kButtonNested, kButtonKeys,
     "A picture button with four faces; one Object=Action block inside is its click."},
    {"Edit", KindRole::Created, "", kControlNested, kEditKeys,
     "An edit field: an address bar bound to a web view, or a remembered text."},
    {"Action", KindRole::Nested, "", {}, kActionKeys,
     "One command for an object: in a button, an action list, or a page's script."},
    {"Hook", KindRole::Nested, "", {}, kHookKeys,
     "A scan (Hook=<text> in Object=Hooks): runs its command when a web view's URL, status or title matches."},
}};

}  // namespace

// A span over the static array; no copy is made.
std::span<const KindSpec> ObjectKinds() { return kKinds; }

// No default case, so a compiler's switch warning can flag a new KeyType that has no text. The
// return after the switch covers a value outside the enumerators.
std::string_view KeyTypeName(KeyType type) {
  switch (type) {
    case KeyType::Text: return "text";
    case KeyType::Number: return "whole number";
    case KeyType::Flag: return "flag (\"1\" is on)";
    case KeyType::Colour: return "colour (R + 256·G + 65536·B)";
    case KeyType::Picture: return "picture file";
    case KeyType::Sound: return "WAV file or <NoSound>";
    case KeyType::Name: return "name of this object";
    case KeyType::ObjectName: return "name of an object";
    case KeyType::StateName: return "state name";
    case KeyType::Alignment: return "anchor words";
    case KeyType::FontStyle: return "font style word";
    case KeyType::Origins: return "origins (scheme://host[:port]), separated by blanks or commas";
    case KeyType::Permissions: return "permission names, separated by blanks or commas";
    case KeyType::Sandbox: return "Required";
  }
  return "text";
}

// Exact, case-sensitive match on the block name: "panel" finds nothing. Callers must handle
// nullptr.
const KindSpec* FindKind(std::string_view block) {
  for (const KindSpec& kind : kKinds) {
    if (kind.block == block) return &kind;
  }
  return nullptr;
}

// Returns the first spec with that exact name in this kind only. For example, Label's "Height"
// finds kLabelHeight, not kHeight.
const KeySpec* FindKey(const KindSpec& kind, std::string_view key) {
  for (const KeySpec& spec : kind.keys) {
    if (spec.name == key) return &spec;
  }
  return nullptr;
}

// The three special blocks are always top-level; otherwise any Fixed or Created kind is. Example:
// "Panel" gives true, "Action" gives false, and "Hooks", a nested-block name but not a kind, gives
// false.
bool IsTopLevelBlock(std::string_view block) {
  if (block == kBitmapsBlock || block == kGlobalVarsBlock || block == kStateBlock) return true;
  const KindSpec* kind = FindKind(block);
  return kind != nullptr && kind->role != KindRole::Nested;
}

}  // namespace ambrelet
