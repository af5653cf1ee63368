/*
 * Builds the setup wizard's skinned GTK window and links its page widgets to TSetupWizard. The
 * constructor runs in a fixed order: it makes the window and its three image buttons, configures
 * media, and waits for the wizard files. It then loads Setup.ini, builds and styles the page
 * stack, and creates the wizard. Last, it hooks up the keyboard and sizes the window to its skin
 * picture. After that, the wizard drives the form through setters such as SetTexts,
 * BringPageToFront and ShowCopyStatus, and GTK signal handlers call back into the wizard. Those
 * handlers skip changes made while pages_->filling is set. When AMBRELET_SETUP_DUMP is set,
 * DumpPage collects a text account of each shown page and writes it after the next paint.
 */
#include "apps/Setup/TSetupForm.h"

#include <cstdio>
#include <cstdlib>

#include "apps/Setup/SetupDialogs.h"
#include "installer/InstallFolders.h"
#include "packaging/Payload.h"
#include "platform/gtk/GtkCss.h"
#include "platform/gtk/GtkImageControl.h"
#include "platform/gtk/GtkNative.h"
#include "platform/gtk/GtkSkinWindow.h"
#include "platform/gtk/GtkTimer.h"
#include "base/Bitmap32.h"
#include "skin/KMediaList.h"

namespace ambrelet::setup {

// The named controls of the page area.
struct TSetupForm::Pages {
  // Scrolled window inside the skin window's fixed container; it holds TextBox and sets the
  // visible page area.
  GtkWidget* MainPanel = nullptr;
  // GtkStack with one vertical box per page, each added under its kBoxNames entry.
  GtkWidget* TextBox = nullptr;
  // Indexed by the page number the wizard passes; Box[i] is the stack child named kBoxNames[i], so
  // BringPageToFront(page) shows Box[page].
  GtkWidget* Box[6] = {};
  GtkWidget* Head1[6] = {};
  GtkWidget* Head2[6] = {};
  GtkWidget* LicenceMemo = nullptr;
  GtkWidget* LicenceCheck = nullptr;
  GtkWidget* DestinationGroup = nullptr;
  GtkWidget* DestinationText = nullptr;
  GtkWidget* DestinationButton = nullptr;
  GtkWidget* FolderEditHead = nullptr;
  GtkWidget* FolderEdit = nullptr;
  GtkWidget* FolderListHead = nullptr;
  GtkWidget* FolderList = nullptr;
  GtkWidget* Copymessage = nullptr;
  GtkWidget* CopyProgress = nullptr;
  GtkWidget* DesktopCheck = nullptr;
  GtkWidget* ReadMeCheck = nullptr;
  GtkWidget* LaunchProgCheck = nullptr;
  // Page area width less the 24 pixels of TextBox's start and end margins, never under 40; it
  // stays 0 until StyleFrom runs.
  int text_width = 0;
  bool filling = false;  // programmatic changes reach no handler
};

namespace {

// Used both as widget names for CSS and as stack child names, in page-index order.
const char* const kBoxNames[6] = {"WelcomeBox", "LicenceBox", "DestinationBox", "FolderBox", "CopyBox", "FinishBox"};

// Colours with the top bit set name system colours (window text, ...).
Colour ResolveColour(Colour c) {
  // Colours without the top bit are returned unchanged.
  if ((c & 0x80000000u) == 0) return c;
  // The low byte picks the system colour. The ARGB result then has its first and third bytes
  // swapped and alpha dropped, so argb 0xFF112233 becomes 0x332211.
  const std::uint32_t argb = ColourToArgb(kColourSystemFlag | (c & 0xFFu));
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// Negative heights are already pixels (-13 gives 13), positive heights are scaled by 4/5 (15 gives
// 12), and zero falls back to 13.
int BasePixels(const FontSpec& f) {
  if (f.height < 0) return -f.height;
  if (f.height > 0) return f.height * 4 / 5;
  return 13;
}

GtkWidget* Named(GtkWidget* w, const char* name) {
  gtk_widget_set_name(w, name);
  return w;
}

// An xalign of exactly 0.5 centres both the text and its justification; any other value gives left
// justification.
GtkWidget* WrapLabel(const char* name, float xalign, int width) {
  GtkWidget* l = Named(gtk_label_new(""), name);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  // A small natural width lets the requested width decide the wrapping.
  gtk_label_set_max_width_chars(GTK_LABEL(l), 1);
  gtk_widget_set_size_request(l, width, -1);
  gtk_label_set_xalign(GTK_LABEL(l), xalign);
  gtk_label_set_justify(GTK_LABEL(l), xalign == 0.5f ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
  return l;
}

// A check box whose caption wraps inside the page instead of widening it.
GtkWidget* WrappingCheck(const char* name, int width) {
  // The caption label asks for the given width less 28, so a page width of 376 makes the caption
  // wrap at 348 pixels.
  GtkWidget* c = Named(gtk_check_button_new_with_label(""), name);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(c));
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_widget_set_size_request(label, width - 28, -1);
  return c;
}

// The label inside a button. Its text is set there: gtk_button_set_label
// would put a new label in its place, and a check box's caption would lose
// its wrapping and widen the page (every page, the pages being one stack).
GtkWidget* ButtonLabel(GtkWidget* w) {
  // Returns a label only when w is a button whose single child is a label; frames, entries and
  // image buttons give null.
  GtkWidget* child = GTK_IS_BUTTON(w) ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
  return child != nullptr && GTK_IS_LABEL(child) ? child : nullptr;
}

// Order matters: plain labels first, then buttons with a label child (keeping its wrapping), then
// buttons without one, then frame titles. Any other widget type is left untouched.
void SetText(GtkWidget* w, const std::string& text) {
  if (GTK_IS_LABEL(w)) gtk_label_set_text(GTK_LABEL(w), text.c_str());
  else if (GtkWidget* label = ButtonLabel(w)) gtk_label_set_text(GTK_LABEL(label), text.c_str());
  else if (GTK_IS_BUTTON(w)) gtk_button_set_label(GTK_BUTTON(w), text.c_str());
  else if (GTK_IS_FRAME(w)) gtk_frame_set_label(GTK_FRAME(w), text.c_str());
}

// Mirrors SetText and also reads entries; a button or frame with no label gives an empty string,
// as do unknown widget types.
std::string TextOf(GtkWidget* w) {
  if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
  if (GtkWidget* label = ButtonLabel(w)) return gtk_label_get_text(GTK_LABEL(label));
  if (GTK_IS_BUTTON(w)) {
    const char* t = gtk_button_get_label(GTK_BUTTON(w));
    return t ? t : "";
  }
  if (GTK_IS_FRAME(w)) {
    const char* t = gtk_frame_get_label(GTK_FRAME(w));
    return t ? t : "";
  }
  if (GTK_IS_ENTRY(w)) return gtk_entry_get_text(GTK_ENTRY(w));
  return "";
}

template <class F>
void Connect(GtkWidget* w, const char* signal, F* f) {
  g_signal_connect_swapped(w, signal, G_CALLBACK(+[](F* self) { (*self)(); }), f);
}

}  // namespace

TSetupForm::TSetupForm(const std::string& work_folder, std::future<void>& wizard_files,
                       std::function<void()> await_payload)
    : pages_(std::make_unique<Pages>()), work_folder_(work_folder) {
  // 1. The skinned window with its controls.
  window_ = std::make_unique<gtk::GtkSkinWindow>();
  // The listener makes window events such as the close request arrive at this form's
  // OnCloseRequest.
  form_ = std::make_unique<TWexForm>(*window_);
  window_->SetWindowListener(this);
  // Each TWexButton wraps the image control of the same index, so index kBackButton,
  // kForwardButton or kCancelButton names both.
  for (int i = 0; i < 3; ++i) {
    controls_[i] = std::make_unique<gtk::GtkImageControl>();
    controls_[i]->SetParent(window_.get());
    buttons_[i] = std::make_unique<TWexButton>(*controls_[i]);
  }
  // The lambdas read wizard_ when clicked, not now, so they may be bound before step 7 creates it;
  // the window is only shown by Start.
  buttons_[kBackButton]->OnClick = [this] { wizard_->BackbuttonClick(); };
  buttons_[kForwardButton]->OnClick = [this] { wizard_->ForwardbuttonClick(); };
  buttons_[kCancelButton]->OnClick = [this] { wizard_->CancelButtonClick(); };

  // 2.-5. The working folder and the payload in it.
  sweep_timer_ = std::make_unique<gtk::GtkTimer>();
  // Setting media_lease_.active right after Configure lets MediaLease's destructor undo exactly
  // this set-up if a later step throws.
  Media().Configure(&decoder_, sweep_timer_.get());
  media_lease_.active = true;
  Media().SetBaseFolder(work_folder_);
  // Blocks until the wizard files are in the working folder and rethrows any exception stored in
  // the future, so Setup.ini is read only once present.
  wizard_files.get();

  // 6. The description.
  SetupDescription d = LoadSetupDescription(work_folder_ + "Setup.ini", work_folder_);

  // 7. The pages.
  uninstall_ = std::make_unique<IniSettingsStore>(UninstallIniPath());
  // The environment is built from shell_, the uninstall settings store, the desktop and menu
  // folders, and the payload wait, which is moved in.
  env_ = std::make_unique<InstallEnvironment>(
      InstallEnvironment{shell_, *uninstall_, ApplicationsFolder(), DesktopFolder(), std::move(await_payload),
                         MenuMergeFolder(), DirectoryEntriesFolder()});
  // An empty title gives "Setup"; a title "Notes" gives "Notes Setup".
  window_->SetTitle(d.AmbreletTitle.empty() ? "Setup" : d.AmbreletTitle + " Setup");
  // BuildPages must come first: StyleFrom moves MainPanel within its parent and fills TextBox,
  // both made there. SkinButtons needs the controls from step 1.
  BuildPages();
  StyleFrom(d);
  SkinButtons(d);
  wizard_ = std::make_unique<TSetupWizard>(d, work_folder_, *this, *env_);
  wizard_->PreparePages();
  // Runs after the wizard exists, because the tooltips and key handling it installs call into
  // wizard_.
  ConnectKeyboard(d.Language);

  // 8.-9. The window's skin, outline and size.
  KGraphic& skin = form_->Skin();
  skin.SetKeyColor(d.PanelKeyColor);
  skin.SetAlphaMode(4);
  form_->SetAlphaThreshold(100);
  form_->SetShape(4);
  skin.SetPictureName(d.PanelBitmap);
  // The window takes exactly the prepared skin picture's width and height, with its outline shaped
  // from the key colour and alpha threshold set above.
  const Bitmap32& picture = skin.GetPrepared();
  window_->SetBounds(Rect{0, 0, picture.Width(), picture.Height()});
  window_->CenterOnScreen();
}

TSetupForm::~TSetupForm() {
  // Flushes any pending dump and drops the frame-clock handler while the window and its widgets
  // still exist.
  WriteDump();
  // Buttons go before the controls they wrap, and the form before the window it wraps.
  for (auto& b : buttons_) b.reset();
  for (auto& c : controls_) c.reset();
  form_.reset();
  window_.reset();
  // The working folder goes with the window; the exit clean-up then finds
  // nothing left.
  if (!work_folder_.empty()) {
    // A deletion failure is reported on stderr so that it cannot escape the destructor.
    try {
      DeleteFolderTree(work_folder_);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Setup: %s\n", e.what());
    }
  }
}

TSetupForm::MediaLease::~MediaLease() {
  // Inactive when construction stopped before Media().Configure, so nothing it did not set up is
  // undone.
  if (!active) return;
  Media().Configure(nullptr, nullptr);
  Media().Clear();
}

// Null when the window is not a GTK native window; the dialogs then get no parent, and
// ConnectKeyboard and DumpPage stop early.
GtkWindow* TSetupForm::NativeWindow() const {
  auto* native = dynamic_cast<gtk::IGtkNative*>(window_.get());
  return native ? GTK_WINDOW(native->NativeWidget()) : nullptr;
}

void TSetupForm::BuildPages() {
  Pages& p = *pages_;
  auto* native = dynamic_cast<gtk::IGtkNative*>(window_.get());
  GtkWidget* fixed = native->ChildContainer();
  // A scrolled window without scroll bars: the page area keeps exactly the
  // size the description gives it, whatever its pages ask for.
  p.MainPanel = Named(gtk_scrolled_window_new(nullptr, nullptr), "MainPanel");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p.MainPanel), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(p.MainPanel), GTK_SHADOW_NONE);
  // Placed at 104,16 for now; StyleFrom moves and sizes it to the description's page area.
  gtk_fixed_put(GTK_FIXED(fixed), p.MainPanel, 104, 16);
  p.TextBox = Named(gtk_stack_new(), "TextBox");
  // No transition, so the page shown after set_visible_child is already the one that the next
  // paint and the dump see.
  gtk_stack_set_transition_type(GTK_STACK(p.TextBox), GTK_STACK_TRANSITION_TYPE_NONE);
  gtk_widget_set_margin_start(p.TextBox, 12);
  gtk_widget_set_margin_end(p.TextBox, 12);
  gtk_widget_set_margin_top(p.TextBox, 14);
  gtk_widget_set_margin_bottom(p.TextBox, 16);
  gtk_container_add(GTK_CONTAINER(p.MainPanel), p.TextBox);
  gtk_widget_show_all(p.MainPanel);
}

void TSetupForm::StyleFrom(const SetupDescription& d) {
  Pages& p = *pages_;
  const Rect area = d.PageArea;
  // MainPanel's parent is the fixed container from BuildPages; the page area's top-left corner
  // becomes its position.
  gtk_fixed_move(GTK_FIXED(gtk_widget_get_parent(p.MainPanel)), p.MainPanel, area.left, area.top);
  gtk_widget_set_size_request(p.MainPanel, area.Width(), area.Height());
  // A page area 400 pixels wide gives text_width 376; one 50 wide gives 40. In the same way, a
  // height of 300 gives boxes 270 high.
  p.text_width = std::max(40, area.Width() - 24);
  const int inner_height = std::max(40, area.Height() - 30);

  FontSpec font = d.Font;
  font.colour = ResolveColour(font.colour);
  const std::string text_css = gtk::CssFont(font);
  FontSpec head = font;
  head.styles = kFontBold;
  // Headings are bold and 3 pixels larger than the text: a font height of -13 gives 16px, and a
  // height of 15 gives 15px.
  const std::string head_css = gtk::CssFont(head) + "font-size: " + std::to_string(BasePixels(font) + 3) + "px; ";
  const std::string bold_css = gtk::CssFont(head);
  gtk::SetWidgetCss(p.MainPanel, "background-color: " + gtk::CssColour(d.TextBoxColor) + "; ");
  auto text = [&](GtkWidget* w) { gtk::SetWidgetCss(w, text_css); return w; };

  // Every page starts with a centred Head1, a 13-pixel blank and a left-aligned Head2. The
  // page-specific controls below are added after or packed at the end.
  for (int i = 0; i < 6; ++i) {
    GtkWidget* box = Named(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), kBoxNames[i]);
    gtk_widget_set_size_request(box, p.text_width, inner_height);
    p.Head1[i] = WrapLabel("Head1", 0.5f, p.text_width);
    gtk::SetWidgetCss(p.Head1[i], head_css);
    GtkWidget* blank = gtk_label_new("");
    gtk_widget_set_size_request(blank, -1, 13);
    p.Head2[i] = text(WrapLabel("Head2", 0.0f, p.text_width));
    gtk_box_pack_start(GTK_BOX(box), p.Head1[i], FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), blank, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), p.Head2[i], FALSE, FALSE, 0);
    p.Box[i] = box;
    gtk_stack_add_named(GTK_STACK(p.TextBox), box, kBoxNames[i]);
  }
  // The welcome page's first heading is bold even without the others.
  static std::function<void()> licence_click, browse_click, edit_change;

  // Licence: the memo inset 12 pixels, the tick in a bottom strip of 40.
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  // Both scroll bars are always shown on the licence memo.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_ALWAYS, GTK_POLICY_ALWAYS);
  gtk_container_set_border_width(GTK_CONTAINER(scroller), 12);
  p.LicenceMemo = Named(gtk_text_view_new(), "LicenceMemo");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(p.LicenceMemo), FALSE);
  gtk_container_add(GTK_CONTAINER(scroller), p.LicenceMemo);
  // The memo expands to fill the space left over; the check, packed at the end, stays at the
  // bottom.
  gtk_box_pack_start(GTK_BOX(p.Box[kLicencePage]), scroller, TRUE, TRUE, 0);
  p.LicenceCheck = text(WrappingCheck("LicenceCheck", p.text_width));
  gtk_widget_set_size_request(p.LicenceCheck, -1, 40);
  gtk_box_pack_end(GTK_BOX(p.Box[kLicencePage]), p.LicenceCheck, FALSE, FALSE, 0);
  // Programmatic ticks from SetLicenceChecked, and any tick made before the wizard exists, are not
  // passed on.
  g_signal_connect(p.LicenceCheck, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer self) {
                     auto* form = static_cast<TSetupForm*>(self);
                     if (!form->pages_->filling && form->wizard_) form->wizard_->LicenceCheckClick();
                   }), this);

  // Destination: a group at the bottom with the folder and Browse.
  p.DestinationGroup = Named(gtk_frame_new(""), "DestinationGroup");
  gtk_widget_set_size_request(p.DestinationGroup, -1, 50);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  p.DestinationText = text(Named(gtk_label_new(""), "DestinationText"));
  gtk_label_set_xalign(GTK_LABEL(p.DestinationText), 0);
  gtk_label_set_ellipsize(GTK_LABEL(p.DestinationText), PANGO_ELLIPSIZE_MIDDLE);
  gtk_widget_set_size_request(p.DestinationText, 261, 27);
  p.DestinationButton = Named(gtk_button_new_with_label(""), "DestinationButton");
  gtk_widget_set_size_request(p.DestinationButton, 75, 25);
  gtk_box_pack_start(GTK_BOX(row), p.DestinationText, TRUE, TRUE, 4);
  gtk_box_pack_end(GTK_BOX(row), p.DestinationButton, FALSE, FALSE, 4);
  gtk_container_add(GTK_CONTAINER(p.DestinationGroup), row);
  gtk_box_pack_end(GTK_BOX(p.Box[kDestinationPage]), p.DestinationGroup, FALSE, FALSE, 0);
  g_signal_connect(p.DestinationButton, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     static_cast<TSetupForm*>(self)->wizard_->DestinationButtonClick();
                   }), this);

  // Program folder: edit, blank, list, inset 8.
  GtkWidget* folder = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(folder), 8);
  p.FolderEditHead = Named(gtk_label_new(""), "FolderEditHead");
  gtk::SetWidgetCss(p.FolderEditHead, bold_css);
  gtk_label_set_xalign(GTK_LABEL(p.FolderEditHead), 0);
  p.FolderEdit = Named(gtk_entry_new(), "FolderEdit");
  // The entry and the list use black text whatever colour the description gives the page text.
  gtk_widget_set_size_request(p.FolderEdit, -1, 21);
  gtk::SetWidgetCss(p.FolderEdit, "color: #000000; ");
  GtkWidget* gap = gtk_label_new("");
  gtk_widget_set_size_request(gap, -1, 5);
  p.FolderListHead = Named(gtk_label_new(""), "FolderListHead");
  gtk::SetWidgetCss(p.FolderListHead, bold_css);
  gtk_label_set_xalign(GTK_LABEL(p.FolderListHead), 0);
  p.FolderList = Named(gtk_list_box_new(), "FolderList");
  gtk::SetWidgetCss(p.FolderList, "color: #000000; ");
  GtkWidget* list_scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(list_scroller), p.FolderList);
  for (GtkWidget* w : {p.FolderEditHead, p.FolderEdit, gap, p.FolderListHead}) {
    gtk_box_pack_start(GTK_BOX(folder), w, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(folder), list_scroller, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(p.Box[kFolderPage]), folder, TRUE, TRUE, 0);
  // Each user edit passes the whole current entry text to the wizard; SetFolderEdit's changes are
  // skipped through filling.
  g_signal_connect(p.FolderEdit, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer self) {
                     auto* form = static_cast<TSetupForm*>(self);
                     if (!form->pages_->filling && form->wizard_) {
                       form->wizard_->FolderEditChange(gtk_entry_get_text(GTK_ENTRY(e)));
                     }
                   }), this);
  // A null row comes when the selection is cleared. The row's child is the label made in
  // SetFolderList, whose text is passed on.
  g_signal_connect(p.FolderList, "row-selected", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* row, gpointer self) {
                     auto* form = static_cast<TSetupForm*>(self);
                     if (row == nullptr || form->pages_->filling || !form->wizard_) return;
                     GtkWidget* label = gtk_bin_get_child(GTK_BIN(row));
                     form->wizard_->FolderListClick(gtk_label_get_text(GTK_LABEL(label)));
                   }), this);

  // Status: the message and the progress bar at 24,65 of the area below.
  GtkWidget* strip = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_margin_start(strip, 24);
  gtk_widget_set_margin_top(strip, 24);
  // The strip is at most 321 pixels wide and narrower on small pages; with text_width 300 it is
  // 276.
  gtk_widget_set_size_request(strip, std::min(321, p.text_width - 24), 33);
  p.Copymessage = text(Named(gtk_label_new(""), "Copymessage"));
  gtk_label_set_xalign(GTK_LABEL(p.Copymessage), 0);
  gtk_label_set_line_wrap(GTK_LABEL(p.Copymessage), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(p.Copymessage), 1);
  gtk_widget_set_size_request(p.Copymessage, std::min(321, p.text_width - 24), -1);
  p.CopyProgress = Named(gtk_progress_bar_new(), "CopyProgress");
  gtk_widget_set_size_request(p.CopyProgress, -1, 16);
  gtk_box_pack_start(GTK_BOX(strip), p.Copymessage, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(strip), p.CopyProgress, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p.Box[kCopyPage]), strip, FALSE, FALSE, 0);

  // Finish: three rows of 20 pixels; a hidden one lets the others move up.
  auto check = [&](const char* name) {
    GtkWidget* c = text(WrappingCheck(name, p.text_width));
    gtk_widget_set_size_request(c, -1, 20);
    // no_show_all keeps the show_all below from revealing these rows, so each stays hidden until
    // SetFinishRows makes it visible.
    gtk_widget_set_no_show_all(c, TRUE);
    gtk_box_pack_start(GTK_BOX(p.Box[kFinishPage]), c, FALSE, FALSE, 0);
    return c;
  };
  p.DesktopCheck = check("DesktopCheck");
  p.ReadMeCheck = check("ReadMeCheck");
  p.LaunchProgCheck = check("LaunchProgCheck");
  gtk_widget_show_all(p.MainPanel);
}

// Each button keeps its control's current width and height and moves to the description's
// position: position 10,20 with an 80 by 30 control gives the rectangle 10,20 to 90,50.
void TSetupForm::SkinButtons(const SetupDescription& d) {
  for (int i = 0; i < 3; ++i) {
    const SetupButtonSkin& s = d.Buttons[i];
    TWexButton& b = *buttons_[i];
    b.SetImageNormal(s.ImageNormal);
    b.SetImageOver(s.ImageOver);
    b.SetImagePressed(s.ImagePressed);
    b.SetImageDisabled(s.ImageDisabled);
    b.Skin().SetKeyColor(s.KeyColor);
    b.Skin().SetAlphaMode(4);
    b.SetAlphaThreshold(100);
    b.SetEnabled(true);
    b.SetShape(4);
    const Rect r = controls_[i]->GetBounds();
    b.SetBounds(Rect{s.position.x, s.position.y, s.position.x + r.Width(), s.position.y + r.Height()});
  }
}

// The keyboard: Enter goes on, Escape cancels (with its question), Tab
// moves through the page's fields and the three buttons, Space ticks the
// licence box. The skin moves the window when dragged; the buttons tell
// their names when the pointer rests on them.
void TSetupForm::ConnectKeyboard(const std::string& language) {
  const ButtonTips tips = ButtonTipsFor(language);
  const std::string* tip[3] = {&tips.Back, &tips.Forward, &tips.Cancel};
  for (int i = 0; i < 3; ++i) {
    controls_[i]->SetTooltip(*tip[i]);
    if (auto* native = dynamic_cast<gtk::IGtkNative*>(controls_[i].get())) {
      GtkWidget* area = native->NativeWidget();
      // Focusable areas let Tab reach the buttons and let OnKey tell which one has the focus by
      // comparing with button_widgets_.
      gtk_widget_set_can_focus(area, TRUE);
      gtk_widget_add_events(area, GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
      button_widgets_[i] = area;
    }
  }
  form_->OnMouseDown = [this](const MouseEvent& e) {
    // Only a left press on the skin starts a window move.
    if (e.button == MouseButton::Left) window_->StartMoveDrag();
  };
  GtkWidget* window = GTK_WIDGET(NativeWindow());
  if (window == nullptr) return;
  // Back, Next, Cancel come after the page's fields, as they are placed.
  g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* event, gpointer self) {
                     return static_cast<TSetupForm*>(self)->OnKey(w, event);
                   }), this);
}

gboolean TSetupForm::OnKey(GtkWidget* window, GdkEventKey* event) {
  // Keys are ignored before the wizard exists and after CloseWizard.
  if (!wizard_ || closed_) return FALSE;
  const guint key = event->keyval;
  // Masking with the default accelerator mask drops lock states such as Caps Lock, so a plain
  // Enter still matches.
  const GdkModifierType mods = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  int focused_button = -1;
  for (int i = 0; i < 3; ++i) {
    if (focus != nullptr && focus == button_widgets_[i]) focused_button = i;
  }
  const auto click = [this](int i) {
    // Keys act like clicks only on enabled buttons, matching what the pointer can do.
    if (!buttons_[i]->IsEnabled()) return;
    if (i == kBackButton) wizard_->BackbuttonClick();
    if (i == kForwardButton) wizard_->ForwardbuttonClick();
    if (i == kCancelButton) wizard_->CancelButtonClick();
  };
  // Escape always reaches the wizard's cancel handler, even when the Cancel button is disabled.
  if (key == GDK_KEY_Escape && mods == 0) {
    wizard_->CancelButtonClick();
    return TRUE;
  }
  if ((key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter) && mods == 0) {
    if (focused_button >= 0) {
      click(focused_button);
      return TRUE;
    }
    // The Browse button opens its chooser itself.
    if (focus == pages_->DestinationButton) return FALSE;
    click(kForwardButton);
    return TRUE;
  }
  if (key == GDK_KEY_space && mods == 0) {
    if (focused_button >= 0) {
      click(focused_button);
      return TRUE;
    }
    // When the check itself has the focus, GTK toggles it. Otherwise the toggle is made here with
    // filling unset, so the toggled handler still tells the wizard.
    if (wizard_->CurrentPage() == kLicencePage && focus != pages_->LicenceCheck) {
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(pages_->LicenceCheck), !LicenceChecked());
      return TRUE;
    }
  }
  return FALSE;
}

void TSetupForm::Start() {
  wizard_->ShowPage(kWelcomePage);
  window_->SetVisible(true);
}

void TSetupForm::SetTexts(const WizardTexts* t) {
  // A null text set leaves every caption as it was.
  if (t == nullptr) return;
  Pages& p = *pages_;
  // One row per page in page order: the heading, then the second text. The welcome page's second
  // text is WelcomeText.
  const std::string* heads[6][2] = {{&t->WelcomeHead, &t->WelcomeText},  {&t->LicenceHead1, &t->LicenceHead2},
                                    {&t->DestinationHead1, &t->DestinationHead2}, {&t->FolderHead1, &t->FolderHead2},
                                    {&t->CopyHead1, &t->CopyHead2},       {&t->FinishHead1, &t->FinshHead2}};
  for (int i = 0; i < 6; ++i) {
    SetText(p.Head1[i], *heads[i][0]);
    SetText(p.Head2[i], *heads[i][1]);
  }
  SetText(p.LicenceCheck, t->LicenceCheck);
  SetText(p.DestinationGroup, t->DestinationGroup);
  SetText(p.DestinationButton, t->DestinationButton);
  // The Browse button widens by the given amount: 40 makes it 115 by 25.
  if (t->DestinationButtonWiden > 0) gtk_widget_set_size_request(p.DestinationButton, 75 + t->DestinationButtonWiden, 25);
  SetText(p.FolderEditHead, t->FolderEditHead);
  SetText(p.FolderListHead, t->FolderListHead);
  SetText(p.DesktopCheck, t->DesktopCheck);
  SetText(p.LaunchProgCheck, t->LaunchProgCheck);
  SetText(p.ReadMeCheck, t->ReadMeCheck);
}

void TSetupForm::SetLicenceText(const std::string& text) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(pages_->LicenceMemo));
  gtk_text_buffer_set_text(buffer, text.c_str(), -1);
}

void TSetupForm::SetDestinationText(const std::string& folder) {
  SetText(pages_->DestinationText, folder);
  // The dump is refreshed only when the new folder is on the page being shown.
  if (wizard_ && wizard_->CurrentPage() == kDestinationPage) DumpPage(kDestinationPage);
}

void TSetupForm::SetFolderEdit(const std::string& group) {
  // Setting filling around the change keeps the changed handler from reporting this text to the
  // wizard as a user edit.
  pages_->filling = true;
  gtk_entry_set_text(GTK_ENTRY(pages_->FolderEdit), group.c_str());
  pages_->filling = false;
}

void TSetupForm::SetFolderList(const std::vector<std::string>& groups) {
  // Each name becomes a left-aligned label row at the end of the list; the row-selected handler
  // reads that label back.
  for (const auto& g : groups) {
    GtkWidget* label = gtk_label_new(g.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_show(label);
    gtk_list_box_insert(GTK_LIST_BOX(pages_->FolderList), label, -1);
  }
}

void TSetupForm::SetFinishRows(const FinishRows& r) {
  Pages& p = *pages_;
  // Visibility is set before ticks. These checks have no toggled handlers, so no filling guard is
  // needed.
  gtk_widget_set_visible(p.DesktopCheck, r.DesktopVisible);
  gtk_widget_set_visible(p.ReadMeCheck, r.ReadMeVisible);
  gtk_widget_set_visible(p.LaunchProgCheck, r.LaunchVisible);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p.DesktopCheck), r.DesktopChecked);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p.ReadMeCheck), r.ReadMeChecked);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p.LaunchProgCheck), r.LaunchChecked);
}

void TSetupForm::BringPageToFront(int page) {
  // Page numbers index Box, so page must be one of its six entries.
  gtk_stack_set_visible_child(GTK_STACK(pages_->TextBox), pages_->Box[page]);
  // The first field of the page takes the keys (the folder page focuses
  // its edit itself); else Next does, so Tab starts from there.
  if (page == kLicencePage) gtk_widget_grab_focus(pages_->LicenceCheck);
  else if (button_widgets_[kForwardButton] != nullptr) gtk_widget_grab_focus(button_widgets_[kForwardButton]);
  // The time at which the status page appears; the finish page's dump measures copy_ms from it.
  if (page == kCopyPage) copy_started_ = g_get_monotonic_time();
  DumpPage(page);
}

void TSetupForm::SetBackEnabled(bool enabled) { buttons_[kBackButton]->SetEnabled(enabled); }
void TSetupForm::SetForwardEnabled(bool enabled) { buttons_[kForwardButton]->SetEnabled(enabled); }

void TSetupForm::SetLicenceChecked(bool checked) {
  pages_->filling = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(pages_->LicenceCheck), checked);
  pages_->filling = false;
}

bool TSetupForm::LicenceChecked() const {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(pages_->LicenceCheck));
}

void TSetupForm::FocusFolderEdit() { gtk_widget_grab_focus(pages_->FolderEdit); }

void TSetupForm::ShowCopyStatus(const std::string& message, int progress) {
  SetText(pages_->Copymessage, message);
  // progress is a percentage: 45 fills the bar to 0.45.
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(pages_->CopyProgress), progress / 100.0);
  // The copying runs inside a click: let the window repaint meanwhile,
  // at most every 100 ms so that drawing takes little of the copying time.
  const std::int64_t now = g_get_monotonic_time();
  // g_get_monotonic_time counts microseconds, so updates less than 100000 apart (100 ms) skip the
  // event pump.
  if (now - last_repaint_ < 100000) return;
  last_repaint_ = now;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void TSetupForm::ShowInstallFailure(const std::string& head1, const std::string& head2, const std::string& message) {
  // The failure replaces the status page's headings and message, and the dump is taken again so
  // tests read the failure texts.
  SetText(pages_->Head1[kCopyPage], head1);
  SetText(pages_->Head2[kCopyPage], head2);
  SetText(pages_->Copymessage, message);
  DumpPage(kCopyPage);
}

void TSetupForm::ShowMessage(const std::string& message) {
  ShowMessageBox(NativeWindow(), "Setup", message);
}

bool TSetupForm::DesktopChecked() const {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(pages_->DesktopCheck));
}
bool TSetupForm::ReadMeChecked() const {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(pages_->ReadMeCheck));
}
bool TSetupForm::LaunchChecked() const {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(pages_->LaunchProgCheck));
}

bool TSetupForm::AskConfirmation(const std::string& message, const std::string& language) {
  return setup::AskConfirmation(NativeWindow(), message, language);
}

std::optional<std::string> TSetupForm::ChooseFolder(const std::string& folder) {
  // The folder chooser falls back to the shell's program files folder when the given folder does
  // not exist.
  auto chosen = setup::ChooseFolder(NativeWindow(), folder, shell_.ProgramFilesFolder());
  // Enter then goes on with the chosen folder instead of browsing again.
  if (chosen && button_widgets_[kForwardButton] != nullptr) gtk_widget_grab_focus(button_widgets_[kForwardButton]);
  return chosen;
}

void TSetupForm::CloseWizard() {
  // Only the first call acts. After it, OnKey ignores keys, and the main loop is quit only if one
  // is running.
  if (closed_) return;
  closed_ = true;
  WriteDump();
  window_->SetVisible(false);
  if (gtk_main_level() > 0) gtk_main_quit();
}

// Closing the window takes the same path as the Cancel button, question included.
void TSetupForm::OnCloseRequest() { wizard_->CancelButtonClick(); }

// A plain-text account of the page on the screen, for tests that read
// what a person would see (AMBRELET_SETUP_DUMP names the file). It is
// taken now but written once the page has been laid out and drawn and the
// X server has it: a test that reads "page=N" may click what N shows.
void TSetupForm::DumpPage(int page) {
  const char* path = std::getenv("AMBRELET_SETUP_DUMP");
  // Unset or empty means no dump at all.
  if (path == nullptr || *path == 0) return;
  Pages& p = *pages_;
  // The first line reads like "page=2 back=1 forward=0".
  std::string text = "page=" + std::to_string(page) + " back=" + (buttons_[kBackButton]->IsEnabled() ? "1" : "0") +
                     " forward=" + (buttons_[kForwardButton]->IsEnabled() ? "1" : "0") + "\n";
  // Every page lists its two headings; each page then adds only the controls it shows.
  std::vector<std::pair<const char*, GtkWidget*>> shown = {{"Head1", p.Head1[page]}, {"Head2", p.Head2[page]}};
  if (page == kLicencePage) shown.push_back({"LicenceCheck", p.LicenceCheck});
  if (page == kDestinationPage) {
    shown.push_back({"DestinationGroup", p.DestinationGroup});
    shown.push_back({"DestinationText", p.DestinationText});
    shown.push_back({"DestinationButton", p.DestinationButton});
  }
  if (page == kFolderPage) {
    shown.push_back({"FolderEditHead", p.FolderEditHead});
    shown.push_back({"FolderEdit", p.FolderEdit});
    shown.push_back({"FolderListHead", p.FolderListHead});
  }
  if (page == kCopyPage) shown.push_back({"Copymessage", p.Copymessage});
  if (page == kWelcomePage) {
    std::string tips;
    // Tooltips are joined with "|", one slot per button in Back, Next, Cancel order: tips a, b and
    // c give "Tooltips=a|b|c", and a missing widget leaves its slot empty.
    for (GtkWidget* b : button_widgets_) {
      gchar* tip = b ? gtk_widget_get_tooltip_text(b) : nullptr;
      tips += std::string(tips.empty() ? "" : "|") + (tip ? tip : "");
      g_free(tip);
    }
    text += "Tooltips=" + tips + "\n";
  }
  if (page == kFinishPage) {
    for (auto [name, w] : {std::pair{"DesktopCheck", p.DesktopCheck}, std::pair{"ReadMeCheck", p.ReadMeCheck},
                           std::pair{"LaunchProgCheck", p.LaunchProgCheck}}) {
      if (gtk_widget_get_visible(w)) shown.push_back({name, w});
    }
  }
  for (auto [name, w] : shown) text += std::string(name) + "=" + TextOf(w) + "\n";
  // Whether every page fits the page area: the widest one sets the width
  // of them all, and what is wider is cut at the right.
  int narrowest = 0, natural = 0, area = 0;
  gtk_widget_get_preferred_width(p.TextBox, &narrowest, &natural);  // margins included
  gtk_widget_get_size_request(p.MainPanel, &area, nullptr);
  // The page area's width is the size requested for MainPanel by StyleFrom, compared with the
  // stack's minimum width.
  text += std::string("fits=") + (narrowest <= area ? "1" : "0") + "\n";
  // How long the status page's work took, for the installing figure.
  if (page == kFinishPage) text += "copy_ms=" + std::to_string((g_get_monotonic_time() - copy_started_) / 1000) + "\n";
  // Text adds up until WriteDump, so several pages shown between paints are all written, in order.
  dump_pending_ += text;

  GtkWidget* window = GTK_WIDGET(NativeWindow());
  GdkFrameClock* clock = window ? gtk_widget_get_frame_clock(window) : nullptr;
  if (clock == nullptr) {
    WriteDump();  // not on the screen yet: nothing to wait for
    return;
  }
  // The after-paint handler is connected once; later calls only add text and ask for a redraw.
  if (dump_clock_ == nullptr) {
    dump_clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
    dump_handler_ = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                       // Syncing makes the X server process all drawing requests
                                       // before the file is written.
                                       gdk_display_sync(gdk_display_get_default());
                                       static_cast<TSetupForm*>(self)->WriteDump();
                                     }),
                                     this);
  }
  // The redraw leads to a paint, then after-paint, then WriteDump.
  gtk_widget_queue_draw(window);
}

void TSetupForm::WriteDump() {
  if (dump_clock_ != nullptr) {
    // The handler is removed on every write, so each dump waits for one paint only.
    g_signal_handler_disconnect(dump_clock_, dump_handler_);
    g_object_unref(dump_clock_);
    dump_clock_ = nullptr;
  }
  if (dump_pending_.empty()) return;
  // The file is opened for appending, so page accounts from one run follow each other; if it
  // cannot be opened, the text is dropped.
  if (FILE* f = std::fopen(std::getenv("AMBRELET_SETUP_DUMP"), "a")) {
    std::fputs(dump_pending_.c_str(), f);
    std::fclose(f);
  }
  dump_pending_.clear();
}

}  // namespace ambrelet::setup
