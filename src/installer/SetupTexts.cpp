/*
 * Supplies every text the installer shows, chosen by the language name from the setup description.
 * The wizard's page texts exist in an English and a German set, each with the product title filled
 * in. Failure messages are composed per failure kind from a subject, an optional second path and
 * the system's reason. All selectors compare the language with exact, case-sensitive string
 * equality. TextsForLanguage maps three names to English and returns nothing for others, while the
 * remaining functions fall back to English for anything but "German".
 */
#include "installer/SetupTexts.h"

namespace ambrelet {

// The title is placed into the welcome, status and finish texts. DestinationButtonWiden keeps its
// default of 0.
WizardTexts EnglishTexts(const std::string& title) {
  WizardTexts t;
  t.WelcomeHead = "Welcome to the Setup Wizard for " + title;
  t.WelcomeText = "This wizard will install " + title + " on your computer. Click Next to continue.";
  t.LicenceHead1 = "Licence Agreement";
  t.LicenceHead2 = "Please read the following licence agreement carefully.";
  t.LicenceCheck = "Yes, I accept all the terms of the preceeding licence agreement.";
  t.DestinationHead1 = "Choose Destination Location";
  t.DestinationHead2 =
      "To install to this folder, click Next. To install to a different folder, click Browse and select "
      "another folder.";
  t.DestinationGroup = "Destination Folder";
  t.DestinationButton = "Browse...";
  t.FolderHead1 = "Select Program Folder";
  t.FolderHead2 =
      "Setup will add icons to the program folder listed below. You may type a new folder, or select one "
      "from the existing folders list. Click Next to start installing.";
  t.FolderEditHead = "Program Folder";
  t.FolderListHead = "Existing Folders";
  t.CopyHead1 = "Setup Status";
  t.CopyHead2 = title + " installer is performing the requested operations.";
  t.FinishHead1 = "Setup Complete";
  t.FinshHead2 = title + " has been installed successfully. Click Next to finish Setup.";
  t.DesktopCheck = "Create Icon on Desktop.";
  t.LaunchProgCheck = "Launch Program.";
  t.ReadMeCheck = "View ReadMe.";
  return t;
}

// Same fields as the English set, plus a browse button widened by 30. Unlike English, the launch
// checkbox here names the title.
WizardTexts GermanTexts(const std::string& title) {
  WizardTexts t;
  // Umlauts are written as universal character names so the source stays ASCII. The bytes they
  // become in these narrow strings follow the compiler's execution character set.
  t.WelcomeHead = "Willkommen zum Setup Assistenten f\u00fcr " + title;
  t.WelcomeText = "Dieser Assistent installiert " + title + " auf Ihrem Computer.";
  t.LicenceHead1 = "Lizenzbestimmungen";
  t.LicenceHead2 = "Bitte lesen Sie sorgf\u00e4ltig folgende Lizenzbestimmungen.";
  t.LicenceCheck = "Ich stimme s\u00e4mtlichen Bedingungen des vorstehenden Lizenzvertrages zu.";
  t.DestinationHead1 = "Zielordner w\u00e4hlen";
  t.DestinationHead2 = "W\u00e4hlen Sie einen Zielordner, in den die Programmdateien installiert werden.";
  t.DestinationGroup = "Zielordner";
  t.DestinationButton = "Durchsuchen...";
  t.DestinationButtonWiden = 30;
  t.FolderHead1 = "StartMen\u00fc";
  t.FolderHead2 =
      "W\u00e4hlen Sie eine Gruppe im Men\u00fc 'Programme'. Klicke Sie 'Weiter' um mit der Installation zu "
      "beginnen.";
  t.FolderEditHead = "Programmgruppe";
  t.FolderListHead = "Existierende Gruppen";
  t.CopyHead1 = "Setup Status";
  t.CopyHead2 = title + "  wird jetzt auf Ihrem Computer installiert. Bitte warten.";
  t.FinishHead1 = "Setup fertig";
  t.FinshHead2 = title + " wurde erfolgreich installiert. Klicken Sie 'Weiter' um das Setup zu beenden.";
  t.DesktopCheck = "Verk\u00fcpfung auf dem Desktop erstellen.";
  t.LaunchProgCheck = title + " starten.";
  t.ReadMeCheck = "ReadMe-Datei anzeigen.";
  return t;
}

// Exact match only: "german" or "Deutsch" yields nullopt, not German. French and Spanish
// descriptions get the English texts.
std::optional<WizardTexts> TextsForLanguage(const std::string& language, const std::string& title) {
  if (language == "English" || language == "French" || language == "Spanish") return EnglishTexts(title);
  if (language == "German") return GermanTexts(title);
  return std::nullopt;
}

// Only the exact string "German" gives German; every other value, including an empty one, gives
// English.
std::string CancelQuestion(const std::string& language) {
  return language == "German" ? "Wollen Sie das Setup abbrechen?" : "Do you want to cancel setup?";
}

// The captions are in field order: Caption, Yes, No.
ConfirmationCaptions ConfirmationCaptionsFor(const std::string& language) {
  if (language == "German") return {"Best\u00e4tigung!", "Ja", "Nein"};
  return {"Confirmation!", "Yes", "No"};
}

// For example, CreateFolder in English with subject "/opt/App" and reason "Permission denied"
// gives "Unable to create the folder /opt/App: Permission denied". With an empty reason the text
// ends after the folder.
std::string InstallFailureText(InstallFailure kind, const std::string& language, const std::string& subject,
                               const std::string& other, const std::string& reason) {
  const bool de = language == "German";
  // The colon appears only when there is a reason, so no message ends in a dangling ": ".
  const std::string why = reason.empty() ? std::string() : ": " + reason;
  switch (kind) {
    case InstallFailure::NoDestination:
      // This kind ignores subject, other and reason.
      return de ? "Es wurde kein Zielordner gew\u00e4hlt" : "No destination folder was chosen";
    case InstallFailure::BadGroupName:
      // No trailing full stop is added; the wizard adds one when it shows this text in a message
      // box.
      return de ? "Der Programmordner \"" + subject + "\" darf weder '/' noch '\\' enthalten noch \"..\" sein"
                : "The program folder \"" + subject + "\" cannot hold '/' or '\\' or be \"..\"";
    case InstallFailure::CreateFolder:
      return de ? "Der Ordner " + subject + " kann nicht angelegt werden" + why
                : "Unable to create the folder " + subject + why;
    case InstallFailure::CopyFile:
      // An empty target names only the source, e.g. "Unable to copy readme.txt: No such file or
      // directory".
      if (other.empty()) return de ? subject + " kann nicht kopiert werden" + why : "Unable to copy " + subject + why;
      return de ? subject + " kann nicht nach " + other + " kopiert werden" + why
                : "Unable to copy " + subject + " to " + other + why;
    case InstallFailure::PlaceFiles:
      return de ? "Die Dateien k\u00f6nnen nicht in " + subject + " installiert werden" + why
                : "Unable to install the files in " + subject + why;
    case InstallFailure::CreateGroup:
      return de ? "Der Programmordner " + subject + " kann nicht angelegt werden" + why
                : "Unable to create the program folder " + subject + why;
    case InstallFailure::LinkedFolder:
      // This kind ignores the reason: the link itself is the cause.
      return de ? subject + " ist eine symbolische Verkn\u00fcpfung; Setup schreibt nicht durch Verkn\u00fcpfungen"
                : subject + " is a symbolic link; Setup does not write through links";
    case InstallFailure::WriteEntry:
      return de ? subject + " kann nicht geschrieben werden" + why : "Unable to write " + subject + why;
    case InstallFailure::Payload:
      return de ? "Die Dateien des Setups k\u00f6nnen nicht entpackt werden" + why
                : "The installer's files cannot be unpacked" + why;
  }
  // Reached only for a value outside the enumerators, such as a cast integer. The bare reason is
  // then the text.
  return reason;
}

// Head2 tells the user that Back and Cancel are the ways on. The wizard enables Back after a
// failed install and closes on Cancel in that state.
FailureHeads InstallFailedHeads(const std::string& language) {
  if (language == "German") {
    return {"Setup fehlgeschlagen",
            "Die Installation wurde angehalten. Klicken Sie 'Zur\u00fcck', um einen anderen Ordner zu w\u00e4hlen, "
            "oder 'Abbrechen', um das Setup zu beenden."};
  }
  return {"Setup Failed", "Installing has stopped. Click Back to choose another folder, or Cancel to end Setup."};
}

// In ButtonTips field order: Back, Forward, Cancel.
ButtonTips ButtonTipsFor(const std::string& language) {
  if (language == "German") return {"Zur\u00fcck", "Weiter", "Abbrechen"};
  return {"Back", "Next", "Cancel"};
}

// Not translated: the same prefix is used in both languages.
std::string CopyingMessage(const std::string& entry) { return "copying " + entry; }

}  // namespace ambrelet
