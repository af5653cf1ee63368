#pragma once
// A scan: watches one kind of event of a web view (an address about to be
// opened, a status text, a page title) and runs its action on a match.

#include <string>

#include "behaviour/TBAction.h"

namespace ambrelet {

class TBHooks;

class TBHookAction : public TBAction {
 public:
  TBHookAction(TObjectHost& owner, TBHooks& hook_list, std::string match_text)
      : TBAction(owner), HookList_(hook_list), MatchText_(std::move(match_text)) {}

  // The action keys first, then "Fuzzy", "Cancel" (true only for exactly
  // "1") and "Source".
  void ReadKey(const std::string& line, int mode) override;
  // One reader per key of the Hook description.
  static std::span<const KeyReader<TBHookAction>> KeyReaders();
  // The scan variant: <_scan_> is the EventText of the scan's list.
  std::string ExpandVariables(const std::string& text) override;

  // Fuzzy: the match text occurs in the event text (an empty one never
  // does); otherwise the two are equal. Case counts either way.
  bool Matches(const std::string& event_text) const;

  bool TakesUrls() const;       // Source begins with "URL"
  bool TakesStatus() const;     // Source contains "Status"
  bool IsSilent() const;        // Source contains "Silent"
  bool TakesTitles() const;     // Source is exactly "Title Change"

  TBHooks& HookList() const { return HookList_; }
  const std::string& MatchText() const { return MatchText_; }

  bool Fuzzy = false;
  bool Cancel = false;
  std::string Source;

 private:
  TBHooks& HookList_;
  std::string MatchText_;
};

}  // namespace ambrelet
