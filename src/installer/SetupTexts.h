#pragma once
// Every text the installer shows, in English and German.

#include <optional>
#include <string>

namespace ambrelet {

// The page texts, named after the controls that show them.
struct WizardTexts {
  std::string WelcomeHead, WelcomeText;
  std::string LicenceHead1, LicenceHead2, LicenceCheck;
  std::string DestinationHead1, DestinationHead2, DestinationGroup, DestinationButton;
  std::string FolderHead1, FolderHead2, FolderEditHead, FolderListHead;
  std::string CopyHead1, CopyHead2;
  std::string FinishHead1, FinshHead2;
  std::string DesktopCheck, LaunchProgCheck, ReadMeCheck;
  // The German browse button is 30 pixels wider and 30 pixels further left.
  int DestinationButtonWiden = 0;
};

WizardTexts EnglishTexts(const std::string& title);
WizardTexts GermanTexts(const std::string& title);
// English for "English", "French" and "Spanish", German for "German";
// nullopt (no texts at all) for any other value.
std::optional<WizardTexts> TextsForLanguage(const std::string& language, const std::string& title);

// The cancel question and the confirmation dialog's captions: German
// exactly for "German", English otherwise.
std::string CancelQuestion(const std::string& language);
struct ConfirmationCaptions {
  std::string Caption, Yes, No;
};
ConfirmationCaptions ConfirmationCaptionsFor(const std::string& language);

// The folder chooser's captions, the same in both languages.
struct FolderChooserCaptions {
  static constexpr const char* Caption = "Choose Folder";
  static constexpr const char* Head = "Bitte Installationsverzeichnis w\u00e4hlen";
  static constexpr const char* PathLabel = "Pfad:";
  static constexpr const char* DirLabel = "Ordner:";
  static constexpr const char* OK = "OK";
  static constexpr const char* Cancel = "Abbrechen";
};

// Why installing stopped, told in the wizard's language (German exactly
// for "German"). subject is the folder or file at fault, other the second
// one (a copy's target), reason the system's.
enum class InstallFailure {
  NoDestination,  // no folder chosen
  BadGroupName,   // subject: the program group
  CreateFolder,   // subject: the folder
  CopyFile,       // subject: the Addfile entry, other: the target (may be empty)
  PlaceFiles,     // subject: the destination
  CreateGroup,    // subject: the program group's folder
  LinkedFolder,   // subject: a folder that is a symbolic link
  WriteEntry,     // subject: a menu entry, the log, the uninstall entry
  Payload,        // reason: why the installer's files could not be unpacked
};
std::string InstallFailureText(InstallFailure kind, const std::string& language, const std::string& subject,
                               const std::string& other, const std::string& reason);
// The status page's headings once installing stopped.
struct FailureHeads {
  std::string Head1, Head2;
};
FailureHeads InstallFailedHeads(const std::string& language);

// The wizard buttons' tooltips.
struct ButtonTips {
  std::string Back, Forward, Cancel;
};
ButtonTips ButtonTipsFor(const std::string& language);

// "copying " followed by the entry, on the status page.
std::string CopyingMessage(const std::string& entry);

}  // namespace ambrelet
