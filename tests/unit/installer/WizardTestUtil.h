/*
 * ScratchInstall ties fake shell and settings into an InstallEnvironment whose folders all lie in
 * one temporary folder. Wizard() passes that environment, the work folder and a fake view to a
 * TSetupWizard, and returns it with its pages prepared and the welcome page already shown.
 */
#pragma once
// A scratch installation: a working folder holding the payload's files,
// and program-files, applications and desktop folders of their own.

#include <memory>
#include <string>

#include "FakeWizardView.h"
#include "installer/TSetupWizard.h"
#include "platform/fake/FakePlatform.h"
#include "support/TempFolder.h"

namespace ambrelet::test {

struct ScratchInstall {
  testsupport::TempFolder tmp;
  fake::FakeShell shell;
  fake::FakeSettings registry;
  // Declared after tmp, shell and registry, so those members are built before env takes them.
  InstallEnvironment env{shell, registry, tmp.File("applications"), tmp.File("Desktop")};
  FakeWizardView view;

  ScratchInstall() { shell.program_files = tmp.File("opt") + "/"; }
  std::string Work() const { return tmp.File("work") + "/"; }
  std::string WorkFile(const std::string& name, const std::string& bytes = "x") const {
    return tmp.Write("work/" + name, bytes);
  }

  SetupDescription Description(const std::string& title = "Demo") const {
    SetupDescription d;
    d.AmbreletTitle = title;
    d.TargetFile = "Demo";
    d.Destination = "Demo";
    d.Language = "English";
    return d;
  }
  std::unique_ptr<TSetupWizard> Wizard(const SetupDescription& d) {
    auto w = std::make_unique<TSetupWizard>(d, Work(), view, env);
    w->PreparePages();
    w->ShowPage(kWelcomePage);
    return w;
  }
};

}  // namespace ambrelet::test
