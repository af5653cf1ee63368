#include "runtime/TQXBuilder.h"

#include "behaviour/TBGlobalVars.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TZOrderer.h"
#include "skin/TQXBitmaps.h"

namespace ambrelet {

class TQXBuilder::HostEvents : public IWindowListener {
 public:
  explicit HostEvents(TQXBuilder& host) : host_(host) {}
  void OnShown() override { host_.FormShow(); }
  void OnMoved(int, int) override { host_.WindowMoved(); }
  void OnCloseRequest() override { host_.CloseHost(); }

 private:
  TQXBuilder& host_;
};

TQXBuilder::TQXBuilder(IPlatform& platform, HostOptions options)
    : platform_(platform), options_(std::move(options)) {
  window_ = platform_.CreateWindow();
  web_panel_ = platform_.CreateWebPanel(*window_);

  GlobalVars_ = &CreateObject<TBGlobalVars>();
  MainWeb_ = &CreateObject<TBMainWeb>();
  MainWeb_->SetName("Main Web");
  ObjectRegistry_.Add("Main Web", MainWeb_);
  MainDialog_ = &CreateObject<TBMainDialog>();
  MainDialog_->SetName("Main Dialog");
  ObjectRegistry_.Add("Main Dialog", MainDialog_);
  Bitmaps_ = std::make_unique<TQXBitmaps>();
  ZOrderer_ = std::make_unique<TZOrderer>();

  LoadProject(options_.base_folder + "Config.WEX");
}

TQXBuilder::~TQXBuilder() = default;

IWidget* TQXBuilder::FindControl(const std::string& name) const {
  if (name == "Main Web") return &Web();
  if (name == "Main Dialog") return window_.get();
  return nullptr;
}

void TQXBuilder::SetState(const std::string&) {}
void TQXBuilder::ChangeState(const std::string&) {}
void TQXBuilder::ApplyState(const TBState&) {}
void TQXBuilder::FormShow() {}
void TQXBuilder::FormClose() {}
void TQXBuilder::CloseHost() {}
TQXBuilder* TQXBuilder::CreateFurtherHost() { return nullptr; }
void TQXBuilder::FormResize() {}
void TQXBuilder::WindowMoved() {}
void TQXBuilder::ShowBackground(Colour) {}
void TQXBuilder::StartMoveItemLayer(const MouseEvent&) {}
void TQXBuilder::MoveFormLayer(const MouseEvent&) {}
bool TQXBuilder::IsScreensaverMode() const { return false; }
std::string TQXBuilder::ProgramFileName() const { return {}; }
std::string TQXBuilder::Title() const { return {}; }
Size TQXBuilder::SkinDelta() const { return {}; }

}  // namespace ambrelet
