/*
 * A scan reads the action keys plus Fuzzy, Cancel and Source from its reader table. It expands
 * variables with its list's EventText as the scan value, and it matches event text either exactly
 * or by substring. Static tests on Source decide which events a scan takes.
 */
#include "behaviour/TBHookAction.h"

#include "behaviour/TBHooks.h"
#include "base/Text.h"
#include "project/TextVariables.h"

namespace ambrelet {

std::span<const KeyReader<TBHookAction>> TBHookAction::KeyReaders() {
  using H = TBHookAction;
  static const KeyReader<H> readers[] = {
      {"Target", ReadTextKey<&H::Target, H>},
      {"Command", ReadTextKey<&H::Command, H>},
      {"Parameter", ReadTextKey<&H::Parameter, H>},
      {"Fuzzy", ReadFlagKey<&H::Fuzzy, H>},
      {"Cancel", ReadFlagKey<&H::Cancel, H>},
      {"Source", ReadTextKey<&H::Source, H>},
  };
  return readers;
}

void TBHookAction::ReadKey(const std::string& line, int mode) { ReadKeyWith(KeyReaders(), *this, line, mode); }

std::string TBHookAction::ExpandVariables(const std::string& text) {
  VariableExtras extras;
  extras.scan = HookList_.EventText;
  return ExpandTextVariables(*this, text, extras);
}

bool TBHookAction::Matches(const std::string& event_text) const {
  if (Fuzzy) return !MatchText_.empty() && event_text.find(MatchText_) != std::string::npos;
  return MatchText_ == event_text;
}

bool TBHookAction::TakesUrls(std::string_view source) { return StartsWith(source, "URL"); }
// "Silent Status" passes this test and IsSilent, so one Source both takes status texts and
// silences them.
bool TBHookAction::TakesStatus(std::string_view source) { return Contains(source, "Status"); }
bool TBHookAction::IsSilent(std::string_view source) { return Contains(source, "Silent"); }
bool TBHookAction::TakesTitles(std::string_view source) { return source == "Title Change"; }

}  // namespace ambrelet
