#include "runtime/TBLabel.h"

#include "runtime/TQXBuilder.h"

namespace ambrelet {

class TBLabel::MouseForwarder : public ISurfaceListener {
 public:
  explicit MouseForwarder(TBLabel& label) : label_(label) {}
  const Bitmap32* OnPaint(int, int) override { return nullptr; }
  void OnMouseDown(const MouseEvent& event) override { label_.StartMoveItemLabel(event); }

 private:
  TBLabel& label_;
};

TBLabel::TBLabel(TQXBuilder& owner)
    : TBControl(owner),
      Control_(owner.Platform().CreateLabel()),
      Mouse_(std::make_unique<MouseForwarder>(*this)) {
  Control_->SetMouseDownHandler(Mouse_.get());
}

TBLabel::~TBLabel() { Control_->SetMouseDownHandler(nullptr); }

void TBLabel::ReadKey(const std::string&, int) {}
void TBLabel::ShowText(const std::string& text) { Control_->SetText(text); }
std::string TBLabel::Caption() const { return Control_->Text(); }
void TBLabel::StartMoveItemLabel(const MouseEvent&) {}
void TBLabel::Reposition() {}

}  // namespace ambrelet
