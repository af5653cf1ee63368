#pragma once
// The host window: owns every project object and the registries through
// which they find each other, reads the project while it is created, and
// runs the start-up and shut-down sequences.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ports/IPlatform.h"
#include "project/TObjectHost.h"

namespace ambrelet {

class TBGlobalVars;
class TBMainWeb;
class TBState;
class TWexForm;
class TBMainDialog;
class TBToolWeb;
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

class TQXBuilder : public TObjectHost {
 public:
  // Creation: builds the registries and fixed objects and loads the
  // project. Throws on a missing or malformed project.
  TQXBuilder(IPlatform& platform, HostOptions options);
  ~TQXBuilder() override;

  // Creates a project object owned by this host; the visible kinds are
  // given the whole host.
  template <class T, class... Args>
  T& CreateObject(Args&&... args) {
    return Adopt(std::make_unique<T>(*this, std::forward<Args>(args)...));
  }

  // Reads the project file at path into this host (the loader).
  void LoadProject(const std::string& path);

  // How many controls and web views one program window may have. The
  // toolkit's fixed container finds a child by walking its list, so
  // placing n controls takes time growing with n squared (20,000 labels
  // took 298 s to start; 2,000 take about 3 s); each web view costs about
  // 15 MB (300 took 4.5 GB).
  static constexpr int kMaxControls = 2000;
  static constexpr int kMaxWebViews = 64;
  // Counts a visible object as it is made; throws Error with the limit
  // once a project asks for more.
  void CountControl(std::string_view block);

  // States. text is a state name, optionally followed by ",width,height".
  // SetState also moves free panels vertically; ChangeState does not.
  // Errors while a block is re-read go to the caller.
  void SetState(const std::string& text);
  void ChangeState(const std::string& text);
  // Re-reads one state's lines into the existing objects.
  void ApplyState(const TBState& state);

  // Start-up sequence, run once when the window is first shown (later
  // calls do nothing). Errors are reported in a message box and end it.
  void FormShow();
  // Close sequence: saves "Registry Buffered" edits, plays the exit sound.
  void FormClose();
  // "Exit" and a page's window.close(): runs FormClose; the first host
  // ends the program, a further host hides.
  void CloseHost();
  // A further, complete host for a page's new window ("Allow"); shown at
  // once. nullptr when its creation failed.
  TQXBuilder* CreateFurtherHost();
  // The script bridge every view of this host (and of the further hosts it
  // creates) hands its pages' calls to.
  void SetExternalHandler(IExternalHandler* handler);
  IExternalHandler* ExternalHandler() const { return external_; }
  // Relative and menu panels follow the host.
  void FormResize();
  void WindowMoved();
  // Shows the background window in that colour behind every window.
  void ShowBackground(Colour colour);
  // Mouse-down on the host's painted area (labels pass theirs on).
  void StartMoveItemLayer(const MouseEvent& event);
  // Mouse-down on a relative panel's picture.
  void MoveFormLayer(const MouseEvent& event);
  // Gives the host window new bounds and lets the skin and the following
  // panels catch up at once.
  void SetHostBounds(const Rect& bounds);

  // The program file's extension, in capitals, is ".SCR".
  bool IsScreensaverMode() const;
  // The program file's name with its extension, without folder (the
  // settings section of "Registry Buffered" edits).
  std::string ProgramFileName() const;
  // The program file's name without its last extension.
  std::string Title() const;

  // The skinned window logic over Window().
  TWexForm& Form() const { return *Form_; }
  // How much the window is larger than its prepared skin picture.
  Size SkinDelta() const;
  IWindow* BackgroundWindow() const { return background_.get(); }
  bool IsFirstHost() const { return options_.first_host; }
  bool WasShown() const { return shown_; }
  const std::vector<std::unique_ptr<TQXBuilder>>& FurtherHosts() const { return further_hosts_; }

  // The file names the start and exit sound players were given (a name
  // found below the project folder becomes the full path).
  std::string StartSoundFile;
  std::string EndSoundFile;

  // The window control that stands for a named object, or nullptr. The
  // host's own objects answer only to their exact names.
  IWidget* FindControl(const std::string& name) const;
  // The control a named object lends as parent (the host window for the
  // main dialog, a panel's window), or nullptr.
  IWidget* FindParent(const std::string& name) const;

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
  const std::string& BaseFolder() const override { return options_.base_folder; }
  std::optional<std::string> FindGlobalVar(const std::string& name) const override;

  // Set by SetState, cleared by ChangeState (panels' Top key).
  bool PanelPositionsFromState = false;

  // The start pages held back when the host was shown, for the additional
  // views that were out of sight then: all of them (a timer, run shortly
  // after the main view's page has loaded, or late if it never does), else
  // those of the views that have come into sight (a panel shown, a state
  // applied).
  void OpenHeldStartPages(bool all);
  // The main view has loaded a page: nothing is held back from now on,
  // and what is held opens once the page has been drawn.
  void MainPageLoaded();
  // The view's own held start page, before the view takes a command.
  void OpenHeldStartPage(TBToolWeb& view);

 private:
  class HostEvents;
  class HostSurface;
  void UserAgentPass();
  void ApplyStateText(const std::string& text);
  void RunFormShow();
  // The sound lookup: the name, else BaseFolder + name; empty when none.
  std::string FindSoundFile(const std::string& name) const;

  IPlatform& platform_;
  HostOptions options_;
  int controls_ = 0;
  int web_views_ = 0;
  std::unique_ptr<IWindow> window_;
  std::unique_ptr<IWebPanel> web_panel_;
  std::unique_ptr<TWexForm> Form_;
  std::unique_ptr<HostEvents> events_;
  std::unique_ptr<HostSurface> surface_;
  std::unique_ptr<ISoundPlayer> start_sound_;
  std::unique_ptr<ISoundPlayer> end_sound_;
  // The first host lends the process-wide picture cache its decoder and
  // sweep timer until it is destroyed (also when its creation fails).
  class MediaLease;
  std::unique_ptr<MediaLease> media_lease_;
  std::unique_ptr<IWindow> background_;
  std::vector<std::unique_ptr<TQXBuilder>> further_hosts_;
  IExternalHandler* external_ = nullptr;
  bool shown_ = false;
  bool closing_ = false;
  bool holding_start_pages_ = false;
  bool main_page_loaded_ = false;
  // Opens held start pages should the main view's page take long.
  std::unique_ptr<ITimer> held_start_pages_timer_;

  std::unique_ptr<TQXBitmaps> Bitmaps_;
  std::unique_ptr<TZOrderer> ZOrderer_;
  TBGlobalVars* GlobalVars_ = nullptr;
  TBMainWeb* MainWeb_ = nullptr;
  TBMainDialog* MainDialog_ = nullptr;

  // Project objects hold controls on the windows above; they go first,
  // also when the creation fails half-way.
  struct ObjectsFirst {
    TQXBuilder& host;
    ~ObjectsFirst() { host.DestroyObjects(); }
  };
  ObjectsFirst objects_first_{*this};
};

}  // namespace ambrelet
