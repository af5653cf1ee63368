/*
 * Turns an uninstall report and the language the installer recorded into the texts Uninstall
 * shows: dialog captions and buttons, the confirmation question and the closing report. Each
 * function picks German only when the language is exactly "German" and English otherwise, so an
 * unknown or empty language gives English. FormatReport sorts every step by its outcome into
 * removed counts per kind, an already-gone count, and a list of items left, each with the reason
 * ReasonText gives.
 */
#include "installer/UninstallTexts.h"

#include <map>

namespace ambrelet {

namespace {

using Item = UninstallStep::Item;
using Outcome = UninstallStep::Outcome;
using Why = UninstallStep::Why;

// The comparison is exact and case-sensitive, so "german" or "Deutsch" yields English.
bool IsGerman(const std::string& language) { return language == "German"; }

// Only the two reasons that carry detail append it (the names of foreign files, or the system's
// message); a step with Why::None gets an empty reason, so its line in the report ends with ": ".
std::string ReasonText(const UninstallStep& step, bool german) {
  switch (step.why) {
    case Why::HoldsOtherFiles:
      return (german ? "enthält Dateien, die nicht installiert wurden: " : "it holds files that were not installed: ") +
             step.detail;
    case Why::RetryLater:
      return german ? "bleibt, damit die Deinstallation erneut laufen kann"
                    : "kept so that Uninstall can be run again";
    case Why::Outside:
      return german ? "liegt außerhalb der Installation; nicht angerührt"
                    : "lies outside the installation; not touched";
    case Why::ThroughLink:
      return german ? "der Pfad führt durch eine symbolische Verknüpfung; nicht angerührt"
                    : "the path leads through a symbolic link; not touched";
    case Why::NotAbsolute:
      return german ? "kein vollständiger Pfad; nicht angerührt" : "not a full path; not touched";
    case Why::OtherInstallation:
      return german ? "gehört nicht zu dieser Installation; nicht angerührt"
                    : "does not belong to this installation; not touched";
    case Why::WrongKind:
      return german ? "ist keine Datei bzw. kein Ordner, wie das Protokoll angibt; nicht angerührt"
                    : "is not the file or folder the log says; not touched";
    case Why::SystemError:
      return (german ? "konnte nicht entfernt werden: " : "could not be removed: ") + step.detail;
    case Why::None:
      break;
  }
  return {};
}

// The singular is chosen only for exactly one: Counted(1, "file", "files") gives "1 file",
// Counted(3, ...) gives "3 files"; callers pass only counts above zero.
std::string Counted(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

UninstallTexts TextsFor(const std::string& language) {
  if (IsGerman(language)) {
    return {"Bestätigung!", "Ja", "Nein", "Deinstallation", "Abgebrochen: es wurde nichts entfernt."};
  }
  return {"Confirmation!", "Yes", "No", "Uninstall", "Cancelled: nothing was removed."};
}

std::string ConfirmationQuestion(const std::string& language, const std::string& title) {
  if (IsGerman(language)) return "Wollen Sie \"" + title + "\" und alle zugehörigen Komponenten entfernen?";
  return "Do you want to remove \"" + title + "\" and all of its components?";
}

std::string FormatReport(const UninstallReport& report, const std::string& language, const std::string& title) {
  const bool german = IsGerman(language);
  // A kind that never occurred reads as zero here, because std::map value-initialises a missing
  // entry on access.
  std::map<Item, int> removed;
  int gone = 0, removed_total = 0;
  std::string left;
  for (const UninstallStep& step : report.steps) {
    if (step.outcome == Outcome::Removed) {
      ++removed[step.item];
      ++removed_total;
    } else if (step.outcome == Outcome::AlreadyGone) {
      ++gone;
    } else {
      left += "  " + step.what + ": " + ReasonText(step, german) + "\n";
    }
  }

  std::string text;
  // Nothing removed and nothing left means every step was AlreadyGone, or the report had no steps
  // at all.
  if (removed_total == 0 && left.empty()) {
    text = german ? "\"" + title + "\" war schon entfernt; es blieb nichts zu tun.\n"
                  : "\"" + title + "\" was already removed; there was nothing left to do.\n";
  } else if (report.Complete()) {
    text = german ? "\"" + title + "\" wurde entfernt.\n" : "\"" + title + "\" was removed.\n";
  } else {
    text = german ? "\"" + title + "\" wurde nicht vollständig entfernt.\n"
                  : "\"" + title + "\" was not removed completely.\n";
  }
  // Kinds appear in a fixed order (files, links, folders, uninstall entries), and those with none
  // are skipped: 3 files and 1 folder removed give "Removed: 3 files, 1 folder."
  if (removed_total > 0) {
    std::string parts;
    auto add = [&](Item item, const std::string& one, const std::string& many) {
      if (removed[item] == 0) return;
      parts += (parts.empty() ? "" : ", ") + Counted(removed[item], one, many);
    };
    if (german) {
      add(Item::File, "Datei", "Dateien");
      add(Item::Link, "Verknüpfung", "Verknüpfungen");
      add(Item::Folder, "Ordner", "Ordner");
      add(Item::UninstallEntry, "Deinstallationseintrag", "Deinstallationseinträge");
      text += "Entfernt: " + parts + ".\n";
    } else {
      add(Item::File, "file", "files");
      add(Item::Link, "link", "links");
      add(Item::Folder, "folder", "folders");
      add(Item::UninstallEntry, "uninstall entry", "uninstall entries");
      text += "Removed: " + parts + ".\n";
    }
  }
  if (gone > 0) {
    text += german ? "Schon vorher entfernt: " + Counted(gone, "Eintrag", "Einträge") + ".\n"
                   : "Already gone before: " + Counted(gone, "entry", "entries") + ".\n";
  }
  if (!left.empty()) text += (german ? "Zurückgelassen:\n" : "Left:\n") + left;
  return text;
}

}  // namespace ambrelet
