#include "behaviour/TBHooks.h"

#include "behaviour/CommandExecutor.h"
#include "behaviour/TBHookAction.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "project/TObjectHost.h"

namespace ambrelet {

namespace {

void TraceScan(const TBHookAction& scan, const char* source, const std::string& text, bool cancels) {
  trace::Write("scan", "\"" + scan.MatchText() + "\" fired on " + source + " \"" + text + "\"" +
                           (cancels ? ", cancels the navigation" : ""));
}

}  // namespace

TBHookAction& TBHooks::ScanAt(const Lines& lines, std::size_t index, int mode) {
  // A state applied again re-reads the scans it appended before instead of
  // appending them once more.
  const std::pair<const Lines*, std::size_t> origin{&lines, index};
  if (mode == kStateMode) {
    auto found = FromStates_.find(origin);
    if (found != FromStates_.end()) return *found->second;
  }
  TBHookAction& scan = AddScan(ValueOf(lines[index]));
  if (mode == kStateMode) FromStates_[origin] = &scan;
  return scan;
}

TBHookAction& TBHooks::AddScan(const std::string& match_text) {
  auto& scan = Owner().CreateObject<TBHookAction>(*this, match_text);
  Scans_.emplace_back(match_text, &scan);
  return scan;
}

// A scan's action may load a state that appends scans to this very list.
// The passes below take the count once, so scans appended during a pass
// wait for the next event (otherwise a scan whose state declares it again
// would run without end), walk by index (the list may grow) and test each
// scan against the event's own text (EventText may meanwhile hold a nested
// event's text).

void TBHooks::ScanUrl(const std::string& url, bool& cancel, bool event_text_per_scan, bool start_page) {
  const bool startup = Owner().StartupNavigation || start_page;
  if (!event_text_per_scan) EventText = url;
  if (startup) return;
  const std::size_t count = Scans_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TBHookAction& scan = *Scans_[i].second;
    if (event_text_per_scan) EventText = url;
    if (!scan.TakesUrls() || !scan.Matches(url)) continue;
    if (trace::Tracing()) TraceScan(scan, "URL", url, scan.Cancel);
    Execute(scan);
    cancel = scan.Cancel;
  }
}

bool TBHooks::ScanStatus(const std::string& text, std::string& last_status) {
  EventText = text;
  bool silent = false;
  if (text == last_status) return silent;
  last_status = text;
  const std::size_t count = Scans_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TBHookAction& scan = *Scans_[i].second;
    if (!scan.TakesStatus() || !scan.Matches(text)) continue;
    if (trace::Tracing()) TraceScan(scan, "status", text, false);
    Execute(scan);
    if (scan.IsSilent()) silent = true;
  }
  return silent;
}

void TBHooks::ScanTitle(const std::string& title, std::string& last_title) {
  EventText = title;
  if (title == last_title) return;
  last_title = title;
  const std::size_t count = Scans_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TBHookAction& scan = *Scans_[i].second;
    if (!scan.TakesTitles() || !scan.Matches(title)) continue;
    if (trace::Tracing()) TraceScan(scan, "title", title, false);
    Execute(scan);
  }
}

}  // namespace ambrelet
