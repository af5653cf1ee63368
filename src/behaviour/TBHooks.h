#pragma once
// The scan list of a web view: offers the view's addresses, status texts
// and page titles to its scans in file order.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "project/TBWex.h"

namespace ambrelet {

class TBHookAction;

class TBHooks : public TBWex {
 public:
  using TBWex::TBWex;

  // The scan of the "Hook=<text>" line at index of lines, for its keys to
  // be read into: a new one at the end of the list, except that a state
  // applied again gets back the scan that very line appended before.
  TBHookAction& ScanAt(const Lines& lines, std::size_t index, int mode);

  // An address is about to be opened. Not while the host opens its start
  // pages, nor for a start page (start_page: the engine reports it after
  // the host has finished opening them). Every matching URL scan runs,
  // then sets cancel to its own Cancel, so the last matching scan decides.
  void ScanUrl(const std::string& url, bool& cancel, bool start_page = false) {
    ScanUrl(url, cancel, false, start_page);
  }
  // The form additional web views use: the address is put into EventText
  // anew before each scan is tested (so <_scan_> is the view's own address
  // even after a nested event), and not at all during start-up.
  void ScanUrl(const std::string& url, bool& cancel, bool event_text_per_scan, bool start_page);
  // A new status text; answers whether a matching scan made it silent.
  // The same text as last_status again runs nothing.
  bool ScanStatus(const std::string& text, std::string& last_status);
  // A new page title; the same title as last_title again runs nothing.
  void ScanTitle(const std::string& title, std::string& last_title);

  TBHookAction& AddScan(const std::string& match_text);
  const std::vector<std::pair<std::string, TBHookAction*>>& Scans() const { return Scans_; }

  // The text of the latest event offered to this list; a nested event
  // overwrites it while an outer pass is still running.
  std::string EventText;

 private:
  std::vector<std::pair<std::string, TBHookAction*>> Scans_;  // owned by the host window
  // The scans appended by states, by the state line of their "Hook".
  std::map<std::pair<const Lines*, std::size_t>, TBHookAction*> FromStates_;
};

}  // namespace ambrelet
