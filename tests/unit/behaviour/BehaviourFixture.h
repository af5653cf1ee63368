#pragma once
// A host window built from a small project text on the fake platform.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "behaviour/TBAction.h"
#include "platform/fake/FakePlatform.h"
#include "runtime/TQXBuilder.h"
#include "support/TempFolder.h"

namespace ambrelet::testing {

using testsupport::TempFolder;

// The project file: a plain header, the reserved line, then body (lines
// separated by "\n"; written with CR LF as the authoring tool does).
inline std::string ProjectText(const std::string& body) {
  std::string text = "Vellumkite=V3.0\r\nreserved\r\n";
  std::istringstream in(body);
  std::string line;
  while (std::getline(in, line)) text += line + "\r\n";
  return text;
}

// A shell whose every call fails with an exception, as a broken platform
// call would.
class ThrowingShell : public IShell {
 public:
  bool Launch(const std::string&, const std::vector<std::string>&, const std::string&) override {
    throw std::runtime_error("launch failed");
  }
  bool OpenDefault(const std::string&) override { throw std::runtime_error("open failed"); }
  std::optional<std::string> DefaultClientCommand(const std::string&) override {
    throw std::runtime_error("no desktop");
  }
  std::string ProgramFilesFolder() override { throw std::runtime_error("no folder"); }
};

class TestPlatform : public fake::FakePlatform {
 public:
  IShell& Shell() override {
    if (shell_throws) return throwing;
    return shell;
  }
  bool shell_throws = false;
  ThrowingShell throwing;
};

class HostTest : public ::testing::Test {
 protected:
  // Builds the host from the project body; every test calls it first.
  void Load(const std::string& body) {
    folder_.Write("Config.WEX", ProjectText(body));
    LoadFolder(folder_.Path());
  }
  // Builds the host from a project folder (ending with "/").
  void LoadFolder(const std::string& folder) {
    HostOptions options;
    options.program_path = folder + "Builder";
    options.base_folder = folder;
    host_ = std::make_unique<TQXBuilder>(platform_, options);
  }

  TQXBuilder& Host() { return *host_; }
  fake::FakeBrowser& Web() { return static_cast<fake::FakeBrowser&>(host_->Web()); }
  fake::FakeWindow& Window() { return static_cast<fake::FakeWindow&>(host_->Window()); }

  // A free-standing action of this host (as the script bridge makes one).
  TBAction& Action(const std::string& target, const std::string& command,
                   const std::string& parameter = "") {
    auto& action = host_->CreateObject<TBAction>();
    action.Target = target;
    action.Command = command;
    action.Parameter = parameter;
    return action;
  }

  // Browsers and other objects by name.
  template <class T>
  T& Object(const std::string& name) {
    auto* object = dynamic_cast<T*>(host_->FindObject(name));
    if (object == nullptr) throw std::runtime_error("no object " + name + " of that kind");
    return *object;
  }

  TestPlatform platform_;
  TempFolder folder_;
  std::unique_ptr<TQXBuilder> host_;
};

}  // namespace ambrelet::testing
