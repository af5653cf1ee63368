#include "project/ObjectKinds.h"

#include <array>

namespace ambrelet {

namespace {

using K = KeyType;

constexpr std::string_view kWebNested[] = {"Behaviour", "Hooks"};
constexpr std::string_view kControlNested[] = {"Behaviour"};
constexpr std::string_view kButtonNested[] = {"Behaviour", "Action"};

constexpr KeySpec kMainDialogKeys[] = {
    {"Bitmap", K::Picture},     {"Position", K::Text},     {"StartSound", K::Sound},
    {"ExitSound", K::Sound},    {"AlwaysOnTop", K::Flag},  {"Height", K::Number},
    {"Width", K::Number},       {"Top", K::Number},        {"Left", K::Number},
    {"NormalState", K::StateName}, {"PoppedState", K::StateName}, {"OLeft", K::Number},
    {"OTop", K::Number},        {"BGColor", K::Colour},    {"ILeft", K::Number},
    {"ITop", K::Number},        {"IRight", K::Number},     {"IBottom", K::Number},
    {"InvisibleColor", K::Colour},
};

constexpr KeySpec kWebKeys[] = {
    {"Top", K::Number},     {"Left", K::Number},      {"Width", K::Number},
    {"Height", K::Number},  {"Startpage", K::Text},   {"UserAgent", K::Text},
    {"ZOrder", K::Number},  {"Visible", K::Flag},     {"ScrollBars", K::Flag},
    {"NewWindow", K::Text},
};

constexpr KeySpec kToolwebKeys[] = {
    {"Name", K::Name},         {"Parent", K::ObjectName}, {"Top", K::Number},
    {"Left", K::Number},       {"Width", K::Number},      {"Height", K::Number},
    {"Reload", K::Number},     {"Startpage", K::Text},    {"ZOrder", K::Number},
    {"Forward", K::Flag},      {"Alignment", K::Alignment}, {"Visible", K::Flag},
    {"ScrollBars", K::Flag},
};

constexpr KeySpec kPanelKeys[] = {
    {"Name", K::Name},       {"Top", K::Number},           {"Left", K::Number},
    {"Alignment", K::Alignment}, {"Bitmap", K::Picture},   {"Style", K::Text},
    {"InvisibleColor", K::Colour}, {"ZOrder", K::Number},  {"Visible", K::Flag},
};

constexpr KeySpec kLabelKeys[] = {
    {"Name", K::Name},          {"Parent", K::ObjectName},  {"Top", K::Number},
    {"Left", K::Number},        {"Width", K::Number},       {"Height", K::Number},
    {"Color", K::Colour},       {"Style", K::Text},         {"Text", K::Text},
    {"Transparent", K::Flag},   {"Alignment", K::Alignment}, {"Fontname", K::Text},
    {"Fontcolor", K::Colour},   {"Fontheight", K::Number},  {"Fontstyle", K::FontStyle},
    {"ZOrder", K::Number},      {"Pressaction", K::Text},   {"Target", K::ObjectName},
    {"Navigationtarget", K::Text}, {"Hint", K::Text},       {"Visible", K::Flag},
};

constexpr KeySpec kButtonKeys[] = {
    {"Name", K::Name},          {"Parent", K::ObjectName},  {"Top", K::Number},
    {"Left", K::Number},        {"Mask", K::Picture},       {"Touched", K::Picture},
    {"Pressed", K::Picture},    {"Disabled", K::Picture},   {"Pressaction", K::Text},
    {"Target", K::ObjectName},  {"Alignment", K::Alignment}, {"Navigationtarget", K::Text},
    {"InvisibleColor", K::Colour}, {"Sound", K::Sound},     {"Hint", K::Text},
    {"ZOrder", K::Number},      {"Visible", K::Flag},
};

constexpr KeySpec kEditKeys[] = {
    {"Name", K::Name},         {"Parent", K::ObjectName},   {"Top", K::Number},
    {"Left", K::Number},       {"Width", K::Number},        {"Height", K::Number},
    {"Color", K::Colour},      {"Style", K::Text},          {"Alignment", K::Alignment},
    {"Fontname", K::Text},     {"Fontcolor", K::Colour},    {"Fontheight", K::Number},
    {"Fontstyle", K::FontStyle}, {"ZOrder", K::Number},     {"Visible", K::Flag},
    {"ThreeD", K::Flag},
};

constexpr KeySpec kActionKeys[] = {
    {"Target", K::ObjectName}, {"Command", K::Text}, {"Parameter", K::Text},
};

constexpr KeySpec kHookKeys[] = {
    {"Target", K::ObjectName}, {"Command", K::Text}, {"Parameter", K::Text},
    {"Fuzzy", K::Flag},        {"Cancel", K::Flag},  {"Source", K::Text},
};

const std::array<KindSpec, 9> kKinds = {{
    {"MainDialog", KindRole::Fixed, "Main Dialog", kControlNested, kMainDialogKeys},
    {"Web", KindRole::Fixed, "Main Web", kWebNested, kWebKeys},
    {"Toolweb", KindRole::Created, "", kWebNested, kToolwebKeys},
    {"Panel", KindRole::Created, "", kControlNested, kPanelKeys},
    {"Label", KindRole::Created, "", kControlNested, kLabelKeys},
    {"Button", KindRole::Created, "", kButtonNested, kButtonKeys},
    {"Edit", KindRole::Created, "", kControlNested, kEditKeys},
    {"Action", KindRole::Nested, "", {}, kActionKeys},
    {"Hook", KindRole::Nested, "", {}, kHookKeys},
}};

}  // namespace

std::span<const KindSpec> ObjectKinds() { return kKinds; }

const KindSpec* FindKind(std::string_view block) {
  for (const KindSpec& kind : kKinds) {
    if (kind.block == block) return &kind;
  }
  return nullptr;
}

const KeySpec* FindKey(const KindSpec& kind, std::string_view key) {
  for (const KeySpec& spec : kind.keys) {
    if (spec.name == key) return &spec;
  }
  return nullptr;
}

bool IsTopLevelBlock(std::string_view block) {
  if (block == kBitmapsBlock || block == kGlobalVarsBlock || block == kStateBlock) return true;
  const KindSpec* kind = FindKind(block);
  return kind != nullptr && kind->role != KindRole::Nested;
}

}  // namespace ambrelet
