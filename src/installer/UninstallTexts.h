#pragma once
// The texts Uninstall shows, in the language the installer used: English,
// or German when the installer recorded "German".

#include <string>

#include "installer/TUninstaller.h"

namespace ambrelet {

struct UninstallTexts {
  std::string confirm_caption;  // the confirmation dialog's title
  std::string yes;
  std::string no;
  std::string report_caption;   // the title of the closing report
  std::string cancelled;        // the answer was No
};

UninstallTexts TextsFor(const std::string& language);

// "Do you want to remove <title> ...?"
std::string ConfirmationQuestion(const std::string& language, const std::string& title);

// The closing report: a first line that says whether everything is gone,
// how much was removed, and each thing left with the reason.
std::string FormatReport(const UninstallReport& report, const std::string& language, const std::string& title);

}  // namespace ambrelet
