#include "runtime/TQXBuilder.h"

#include "behaviour/TBGlobalVars.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TZOrderer.h"
#include "skin/TQXBitmaps.h"

namespace ambrelet {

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

}  // namespace ambrelet
