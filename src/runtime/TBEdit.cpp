#include "runtime/TBEdit.h"

#include "runtime/TQXBuilder.h"

namespace ambrelet {

class TBEdit::Listener : public IEditListener {
 public:
  explicit Listener(TBEdit& edit) : edit_(edit) {}

 private:
  TBEdit& edit_;
};

TBEdit::TBEdit(TQXBuilder& owner) : TBControl(owner), Listener_(std::make_unique<Listener>(*this)) {}
TBEdit::~TBEdit() = default;

void TBEdit::ReadKey(const std::string&, int) {}
void TBEdit::SetTextCommand(const std::string&) {}
void TBEdit::NavigateCommand() {}
void TBEdit::SetAddressText(const std::string&) {}
void TBEdit::SaveText() {}
void TBEdit::LoadText() {}
void TBEdit::Reposition() {}
void TBEdit::CreateControl(const std::string&) {}

}  // namespace ambrelet
