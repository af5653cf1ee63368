// The properties an object variable can read from the visible kinds.

#include "platform/ports/IBrowser.h"
#include "project/Text.h"
#include "project/TextVariables.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBToolWeb.h"

namespace ambrelet {

// Answers "text" from an edit (its control's text, or "" while it has no control) or from a
// label's caption, and "url" from the current address of either web view kind; property names are
// matched with SameText. Any other property, or a kind that lacks the property (such as "url" of a
// label), gives nullopt.
std::optional<std::string> ObjectPropertyValue(const TBWex& object, const std::string& property) {
  if (SameText(property, "text")) {
    if (const auto* edit = dynamic_cast<const TBEdit*>(&object)) {
      const IEditControl* control = edit->Control();
      return control ? control->Text() : std::string();
    }
    if (const auto* label = dynamic_cast<const TBLabel*>(&object)) return label->Caption();
  } else if (SameText(property, "url")) {
    if (const auto* view = dynamic_cast<const TBToolWeb*>(&object)) {
      return view->Browser().LocationURL();
    }
    if (const auto* view = dynamic_cast<const TBMainWeb*>(&object)) {
      return view->Browser().LocationURL();
    }
  }
  return std::nullopt;
}

}  // namespace ambrelet
