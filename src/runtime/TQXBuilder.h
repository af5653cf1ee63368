#pragma once
// The host window: owns every project object and the registries through
// which they find each other, reads the project while it is created, and
// runs the start-up and shut-down sequences.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ports/IPlatform.h"
#include "project/Registry.h"
#include "project/TBWex.h"

namespace ambrelet {

class TBGlobalVars;
class TBMainWeb;
class TBMainDialog;
class TQXBitmaps;
class TZOrderer;

// What the entry routine hands to a new host window.
struct HostOptions {
  // The program file as started; its name gives the title and the
  // settings key.
  std::string program_path = "Builder";
  // Command-line arguments after the program name.
  std::vector<std::string> args;
  // The folder the project is read from, ending with "/".
  std::string base_folder;
  // Only the first host window of a process reads the user agent.
  bool first_host = true;
};

class TQXBuilder {
 public:
  // Creation: builds the registries and fixed objects and loads the
  // project. Throws on a missing or malformed project.
  TQXBuilder(IPlatform& platform, HostOptions options);
  ~TQXBuilder();
  TQXBuilder(const TQXBuilder&) = delete;
  TQXBuilder& operator=(const TQXBuilder&) = delete;

  // Creates a project object owned by this host.
  template <class T, class... Args>
  T& CreateObject(Args&&... args) {
    auto object = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *object;
    objects_.push_back(std::move(object));
    return ref;
  }

  // Reads the project file at path into this host (the loader).
  void LoadProject(const std::string& path);

  TBWex* FindObject(const std::string& name) const { return ObjectRegistry_.Find(name); }
  // The window control that stands for a named object, or nullptr.
  IWidget* FindControl(const std::string& name) const;

  ObjectRegistry& Objects() { return ObjectRegistry_; }
  const ObjectRegistry& Objects() const { return ObjectRegistry_; }
  StateRegistry& States() { return StateRegistry_; }
  const StateRegistry& States() const { return StateRegistry_; }

  TBGlobalVars& GlobalVars() const { return *GlobalVars_; }
  TBMainWeb& MainWeb() const { return *MainWeb_; }
  TBMainDialog& MainDialog() const { return *MainDialog_; }
  TQXBitmaps& Bitmaps() const { return *Bitmaps_; }
  TZOrderer& ZOrderer() const { return *ZOrderer_; }

  IPlatform& Platform() const { return platform_; }
  IWindow& Window() const { return *window_; }
  IWebPanel& WebPanel() const { return *web_panel_; }
  IBrowser& Web() const { return web_panel_->Browser(); }

  const HostOptions& Options() const { return options_; }
  // The project folder, ending with "/".
  const std::string& BaseFolder() const { return options_.base_folder; }

  // The name of the state applied last; empty before the first.
  std::string CurrentStateName;
  // Set by SetState, cleared by ChangeState (panels' Top key).
  bool PanelPositionsFromState = false;
  // Set while the start pages are being opened.
  bool StartupNavigation = false;

 private:
  IPlatform& platform_;
  HostOptions options_;
  std::unique_ptr<IWindow> window_;
  std::unique_ptr<IWebPanel> web_panel_;

  ObjectRegistry ObjectRegistry_;
  StateRegistry StateRegistry_;
  std::vector<std::unique_ptr<TBWex>> objects_;
  std::unique_ptr<TQXBitmaps> Bitmaps_;
  std::unique_ptr<TZOrderer> ZOrderer_;
  TBGlobalVars* GlobalVars_ = nullptr;
  TBMainWeb* MainWeb_ = nullptr;
  TBMainDialog* MainDialog_ = nullptr;
};

}  // namespace ambrelet
