#include "project/TextVariables.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Text.h"
#include "project/TBWex.h"
#include "project/TObjectHost.h"

namespace ambrelet {

namespace {

constexpr std::string_view kBuiltInNames[] = {"scan", "state", "currentdir", "param0"};

bool IsParamName(std::string_view name) {
  return name.size() >= 5 && SameText(name.substr(0, 5), "param");
}

// The values of a simple name, already in their final order: every value
// goes in at the position of the variable, so a later one of the list
// (global, scan, state, currentdir, param) lands in front of an earlier one.
std::string SimpleNameValues(const TObjectHost& host, const std::string& name,
                             const VariableExtras& extras) {
  std::string result;
  const auto in_front = [&result](const std::string& value) { result.insert(0, value); };

  if (auto global = host.FindGlobalVar(name)) in_front(*global);
  if (extras.scan && SameText(name, "scan")) in_front(*extras.scan);
  if (SameText(name, "state")) in_front(host.CurrentStateName);
  if (SameText(name, "currentdir")) {
    const std::string& base = host.BaseFolder();
    in_front(base.empty() ? std::string() : base.substr(0, base.size() - 1));
  }
  if (extras.param_piece && IsParamName(name)) {
    // The number is read from the up to three characters after "param".
    const std::string digits = name.substr(5, 3);
    std::int32_t n = 0;
    if (!TryStrToInt(digits, n)) throw ConversionError(digits);
    if (n < 0) throw Error("the parameter number " + digits + " is negative");
    in_front(extras.param_piece(n));
  }
  return result;
}

}  // namespace

std::span<const std::string_view> BuiltInVariableNames() { return kBuiltInNames; }

bool IsBuiltInVariable(std::string_view name) {
  for (std::string_view builtin : kBuiltInNames) {
    if (SameText(builtin, name)) return true;
  }
  return IsParamName(name);
}

std::string ExpandTextVariables(const TBWex& object, const std::string& text,
                                const VariableExtras& extras) {
  const TObjectHost& host = object.Owner();
  const std::size_t max_length = text.size() + kMaxExpandedLength;
  std::string result = text;
  for (int substitutions = 0; substitutions < kMaxSubstitutions; ++substitutions) {
    const std::size_t open = result.find("<_");
    if (open == std::string::npos) break;
    // The closing mark is searched from the beginning, so a stray "_>"
    // before the first "<_" ends the expansion.
    const std::size_t close = result.find("_>");
    if (close == std::string::npos || close < open) break;

    const std::string name =
        close >= open + 2 ? result.substr(open + 2, close - open - 2) : std::string();
    std::string value;
    const std::size_t dot = name.find('.', 1);
    if (dot == std::string::npos) {
      value = SimpleNameValues(host, name, extras);
    } else if (const TBWex* target = host.FindObject(name.substr(0, dot))) {
      value = ObjectPropertyValue(*target, name.substr(dot + 1)).value_or(std::string());
    }

    const std::size_t removed = close + 2 - open;
    if (result.size() - removed + value.size() > max_length) break;
    result.replace(open, removed, value);
  }
  return result;
}

std::optional<std::string> ObjectPropertyValue(const TBWex& object, const std::string& property) {
  return object.PropertyValue(property);
}

}  // namespace ambrelet
