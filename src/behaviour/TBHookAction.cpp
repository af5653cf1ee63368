#include "behaviour/TBHookAction.h"

#include "behaviour/TBHooks.h"
#include "base/Text.h"
#include "project/TextVariables.h"

namespace ambrelet {

void TBHookAction::ReadKey(const std::string& line, int mode) {
  TBAction::ReadKey(line, mode);
  const std::string key = KeyOf(line);
  if (key == "Fuzzy") Fuzzy = FlagOf(ValueOf(line));
  if (key == "Cancel") Cancel = FlagOf(ValueOf(line));
  if (key == "Source") Source = ValueOf(line);
}

std::string TBHookAction::ExpandVariables(const std::string& text) {
  VariableExtras extras;
  extras.scan = HookList_.EventText;
  return ExpandTextVariables(*this, text, extras);
}

bool TBHookAction::Matches(const std::string& event_text) const {
  if (Fuzzy) return !MatchText_.empty() && event_text.find(MatchText_) != std::string::npos;
  return MatchText_ == event_text;
}

bool TBHookAction::TakesUrls() const { return StartsWith(Source, "URL"); }
bool TBHookAction::TakesStatus() const { return Contains(Source, "Status"); }
bool TBHookAction::IsSilent() const { return Contains(Source, "Silent"); }
bool TBHookAction::TakesTitles() const { return Source == "Title Change"; }

}  // namespace ambrelet
