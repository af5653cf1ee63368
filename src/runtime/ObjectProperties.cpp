// The properties an object variable can read from the visible kinds
// (TBWex::PropertyValue).

#include "base/Text.h"
#include "platform/ports/IBrowser.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBToolWeb.h"

namespace ambrelet {

// Only the property name "text", in any case, is answered. Any other name gives nullopt, so a
// caller can tell an unknown property from an empty value. An edit with no control reads as empty
// text.
std::optional<std::string> TBEdit::PropertyValue(const std::string& property) const {
  if (!SameText(property, "text")) return std::nullopt;
  return Control() ? Control()->Text() : std::string();
}

// This is the same "text" property, read from the label's caption.
std::optional<std::string> TBLabel::PropertyValue(const std::string& property) const {
  if (!SameText(property, "text")) return std::nullopt;
  return Caption();
}

// Only "url", in any case, is answered, with the browser's current location.
std::optional<std::string> TBToolWeb::PropertyValue(const std::string& property) const {
  if (!SameText(property, "url")) return std::nullopt;
  return Browser().LocationURL();
}

// This works the same way as the tool web view, but for the main view's browser.
std::optional<std::string> TBMainWeb::PropertyValue(const std::string& property) const {
  if (!SameText(property, "url")) return std::nullopt;
  return Browser().LocationURL();
}

}  // namespace ambrelet
