#include "runtime/TBPanel.h"

#include "runtime/TQXBuilder.h"

namespace ambrelet {

class TBPanel::WindowEvents : public IWindowListener {
 public:
  explicit WindowEvents(TBPanel& panel) : panel_(panel) {}
  void OnShown() override { panel_.PanelShow(); }

 private:
  TBPanel& panel_;
};

TBPanel::TBPanel(TQXBuilder& owner)
    : TBControl(owner),
      Window_(owner.Platform().CreateWindow()),
      Timer_(owner.Platform().CreateTimer()),
      Events_(std::make_unique<WindowEvents>(*this)) {}

TBPanel::~TBPanel() = default;

void TBPanel::ReadKey(const std::string&, int) {}
void TBPanel::Show() {}
void TBPanel::Hide() {}
void TBPanel::StartDrag() {}
void TBPanel::FollowHost() {}
void TBPanel::PanelShow() {}
void TBPanel::TimerTimer() {}
void TBPanel::MovePanelLayer(const MouseEvent&) {}
void TBPanel::StateFollowUp() {}
void TBPanel::ApplyStyle() {}
Size TBPanel::PictureSize() const { return {}; }

}  // namespace ambrelet
