#include "runtime/TBMainDialog.h"

#include "project/Text.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

TBMainDialog::TBMainDialog(TQXBuilder& owner) : TBControl(owner) {}

void TBMainDialog::ReadKey(const std::string& line, int /*mode*/) {
  (void)line;
}

void TBMainDialog::ApplyPosition(const std::string& position) { (void)position; }

}  // namespace ambrelet
