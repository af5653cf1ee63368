#pragma once
// A scan: watches one kind of event of a web view (an address about to be
// opened, a status text, a page title) and runs its action on a match.

#include <string>
#include <string_view>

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

  bool TakesUrls() const { return TakesUrls(Source); }
  bool TakesStatus() const { return TakesStatus(Source); }
  bool IsSilent() const { return IsSilent(Source); }
  bool TakesTitles() const { return TakesTitles(Source); }

  // What a Source text makes a scan watch. The check pass and the
  // reference read the same.
  static bool TakesUrls(std::string_view source);    // begins with "URL"
  static bool TakesStatus(std::string_view source);  // contains "Status"
  static bool IsSilent(std::string_view source);     // contains "Silent"
  static bool TakesTitles(std::string_view source);  // exactly "Title Change"
  // The Source texts as authors write them, one per kind of event.
  static constexpr std::string_view kSources[] = {"URL", "Status", "Silent Status", "Title Change"};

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
