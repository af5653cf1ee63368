#pragma once
// Message boxes and the file-open dialog.

#include <gtk/gtk.h>

#include <functional>

#include "platform/ports/Services.h"

namespace ambrelet::gtk {

class GtkDialogs : public IDialogs {
 public:
  // parent: the window the dialogs belong to (may answer nullptr).
  explicit GtkDialogs(std::function<GtkWindow*()> parent = {}) : parent_(std::move(parent)) {}
  void MessageBox(const std::string& title, const std::string& text) override;
  std::optional<std::string> OpenFile(const std::string& title, const std::string& default_ext,
                                      const std::vector<FileFilter>& filters) override;

 private:
  GtkWindow* Parent() const { return parent_ ? parent_() : nullptr; }
  std::function<GtkWindow*()> parent_;
};

}  // namespace ambrelet::gtk
