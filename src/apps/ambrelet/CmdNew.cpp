// ambrelet new: a working project in a new folder, with skin pictures drawn
// by our own code, a start page and a Config.WEX that checks clean.

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/Pictures.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"

namespace ambrelet::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: ambrelet new <folder> [--template browser|kiosk|panel]\n"
    "\n"
    "Makes a new project in <folder> (which must not exist or be empty):\n"
    "Config.WEX, the skin pictures in Graphics/, a start page in pages/ and\n"
    "a scenario in tests/. It passes 'ambrelet check --strict', runs at once\n"
    "with 'ambrelet run <folder>' and passes 'ambrelet test <folder> <folder>/tests'.\n"
    "\n"
    "Templates:\n"
    "  browser  a skinned browser: title, back, forward, home, close (default)\n"
    "  kiosk    one page filling the screen, a home button, no way to leave\n"
    "           but the close button\n"
    "  panel    a small window with a panel that slides out beside it\n"
    "\n"
    "Options:\n"
    "  -t, --template <name>   the template (browser)\n"
    "  -h, --help              show this help\n"
    "\n"
    "Exit status: 0 when the project was made, 1 when it could not be\n"
    "written (nothing is left behind), 2 for a wrong command line.\n";

// The size handed to ButtonFace for every button picture. Each Close button is placed at the
// window width minus 36, which leaves this size plus 8 between it and the right edge.
constexpr int kButton = 28;
// The four picture suffixes of each button, in the same order as the Mask, Touched, Pressed and
// Disabled keys that Button writes.
const char* const kFaces[] = {"", "_over", "_down", "_off"};

// One button: its object name, the base name of its pictures under Graphics, the action's target,
// command and optional parameter, its hint, and its position.
struct Place {
  std::string name, glyph, target, command, parameter, hint;
  int left, top;
};

// Lines of a Config.WEX, written plainly in the order an author reads them.
class ProjectText {
 public:
  void Add(std::initializer_list<std::string> lines) { lines_.insert(lines_.end(), lines); }
  void Key(const std::string& key, const std::string& value) { lines_.push_back(key + "=" + value); }
  void Key(const std::string& key, int value) { Key(key, std::to_string(value)); }
  // Writes a button together with its nested Action object, and the two "end" lines close the
  // Action and then the Button. Picture paths in the project text use backslashes, while Files
  // stores the same pictures under '/' paths.
  void Button(const Place& b) {
    Add({"Object=Button", "Name=" + b.name, "Parent=Main Dialog"});
    Key("Left", b.left);
    Key("Top", b.top);
    const std::string g = "Graphics\\" + b.glyph;
    Add({"Mask=" + g + ".bmp", "Touched=" + g + "_over.bmp", "Pressed=" + g + "_down.bmp",
         "Disabled=" + g + "_off.bmp", "InvisibleColor=16711935", "Hint=" + b.hint, "Visible=1",
         "Object=Action", "Target=" + b.target, "Command=" + b.command});
    // The Parameter key is written only when the button has one, and none of the current templates
    // sets one.
    if (!b.parameter.empty()) Key("Parameter", b.parameter);
    Add({"end", "end"});
  }
  // A state block that places a button and gives it its stacking number;
  // until a state lists it, a button is an opaque rectangle at 0,0.
  void StateButton(const Place& b) {
    Add({"Object=Button", "Name=" + b.name});
    Key("Left", b.left);
    Key("Top", b.top);
    Add({"ZOrder=10", "end"});
  }
  const Lines& Get() const { return lines_; }

 private:
  Lines lines_;
};

// The window's size and the heights of its title, button bar and status strips. MainDialog,
// MainWeb and WindowSkin all derive their geometry from these numbers.
struct Layout {
  int width, height, title_h, bar_h, status_h;
  std::vector<Place> buttons;
};

// Every file of the new project is held in memory, so nothing reaches the disk until the whole
// template has been built.
struct Files {
  std::vector<std::pair<std::string, std::string>> list;  // relative path, bytes
  void Add(const std::string& path, std::string bytes) { list.emplace_back(path, std::move(bytes)); }
};

// Draws four face pictures for each distinct glyph. A glyph whose plain picture is already in the
// list is skipped, so two buttons that share a glyph are drawn only once.
void AddButtonPictures(Files& files, const std::vector<Place>& buttons) {
  for (const auto& b : buttons) {
    bool seen = false;
    for (const auto& f : files.list) seen = seen || f.first == "Graphics/" + b.glyph + ".bmp";
    if (seen) continue;
    for (const char* face : kFaces) {
      files.Add("Graphics/" + b.glyph + face + ".bmp", ButtonFace(b.glyph, face, kButton).Bmp());
    }
  }
}

// Worked example for the browser template, with a 720×520 window, title 36, bar 40 and status 24:
// ILeft=40, ITop=86, IRight=680, IBottom=486.
void MainDialog(ProjectText& t, const Layout& l, const std::string& position, bool with_list) {
  t.Add({"Object=MainDialog"});
  t.Key("Width", l.width);
  t.Key("Height", l.height);
  t.Add({"Position=" + position, "InvisibleColor=16711935", "Bitmap=Graphics\\skin.bmp"});
  // The stretch rectangle: the part of the skin that grows with the window.
  t.Key("ILeft", 40);
  t.Key("ITop", l.title_h + l.bar_h + 10);
  t.Key("IRight", l.width - 40);
  t.Key("IBottom", l.height - l.status_h - 10);
  t.Add({"OLeft=0", "OTop=0", "NormalState=Normal", "PoppedState=Normal"});
  if (with_list) {
    t.Add({"Object=Behaviour", "ActionList=GoHome", "List", "Object=Action", "Target=Main Web",
           "Command=Navigate to Target", "Parameter=<_Home_>", "end", "end", "end"});
  }
  t.Add({"end"});
}

// With in_state set, only the geometry is written, for the Normal state. For the browser template
// that is Left 12, Top 76, Width 696 and Height 420 (520−36−40−24).
void MainWeb(ProjectText& t, const Layout& l, bool in_state) {
  t.Add({"Object=Web"});
  if (!in_state) t.Add({"Startpage=file://<_currentdir_>/pages/index.htm"});
  t.Key("Left", 12);
  t.Key("Top", l.title_h + l.bar_h);
  t.Key("Width", l.width - 24);
  t.Key("Height", l.height - l.title_h - l.bar_h - l.status_h);
  if (!in_state) t.Add({"Visible=1", "ScrollBars=1", "ZOrder=1"});
  t.Add({"end"});
}

// Like MainWeb, the block inside a state holds only the name and geometry. The label is the window
// width minus 120 wide, so 600 in the browser template.
void TitleLabel(ProjectText& t, const Layout& l, bool in_state) {
  t.Add({"Object=Label", "Name=Title"});
  if (!in_state) {
    t.Add({"Parent=Main Dialog", "Style=Page Title", "Transparent=1", "Fontname=Sans",
           "Fontcolor=16777215", "Fontheight=-13", "Fontstyle=Bold", "Visible=1"});
  }
  t.Key("Left", 44);
  t.Key("Top", 10);
  t.Key("Width", l.width - 120);
  t.Key("Height", 18);
  t.Add({"end"});
}

// The title and body are inserted without HTML escaping, and TitleOf keeps the title to letters,
// digits and - _ . or spaces.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
         "</title>\n<style>body{font-family:sans-serif;margin:2em;color:#1c2636;background:#eceff5}"
         "a{color:#b85c10}</style></head>\n<body>\n" + body + "\n</body></html>\n";
}

// The template's first tests, for `ambrelet test`.
std::string Scenario(const std::string& name, const std::string& title) {
  std::string text =
      "# Tests of this project, without a display: ambrelet test <project folder> <project folder>/tests\n"
      "# Every line is described in docs/authoring/testing.md.\n"
      "Scenario=" + title + "\n\n"
      "Test=Starts on its start page\n"
      "Expect State=Normal\n"
      "Expect Address=Main Web, file://<_currentdir_>/pages/index.htm\n"
      "Expect Shown=Close\n\n"
      "Test=The page's title shows in the title bar\n"
      "Title=Main Web, " + title + "\n"
      "Expect Text=Title, " + title + "\n\n";
  if (name == "panel") {
    text += "Test=The menu button slides out the side panel\n"
            "Expect Hidden=Side\n"
            "Click=Menu\n"
            "Expect Shown=Side\n\n";
  } else {
    text += "Test=Home returns to the start page\n"
            "Navigate=Main Web, https://example.org/\n"
            "Expect Allowed\n"
            "Click=Home\n"
            "Expect Address=Main Web, <_Home_>\n\n";
  }
  text += "Test=Close ends the application\n"
          "Click=Close\n"
          "Expect Closed\n";
  return text;
}

// Builds the project of one template into files (all in memory first).
bool MakeTemplate(const std::string& name, const std::string& title, Files& files) {
  ProjectText t;
  t.Add({"Vellumkite=V3.0", title + ": made with ambrelet new"});
  Layout l{};
  std::string position = "Screencenter";
  if (name == "browser") {
    // The values are width, height, title, bar and status heights, in the order of Layout's
    // fields. The buttons are added separately on the next statement.
    l = {720, 520, 36, 40, 24, {}};
    l.buttons = {
        {"Move", "move", "Main Dialog", "Move", "", "Drag to move the window", 8, 4},
        {"Close", "close", "Main Dialog", "Exit", "", "Close", 720 - 36, 4},
        {"Back", "back", "Main Web", "Back", "", "Back", 12, 42},
        {"Forward", "forward", "Main Web", "Forward", "", "Forward", 46, 42},
        {"Home", "home", "Main Dialog", "GoHome", "", "Start page", 80, 42},
    };
  } else if (name == "kiosk") {
    l = {1024, 768, 36, 6, 12, {}};
    position = "Maximized";
    l.buttons = {
        {"Home", "home", "Main Dialog", "GoHome", "", "Start page", 8, 4},
        {"Close", "close", "Main Dialog", "Exit", "", "Close", 1024 - 36, 4},
    };
  } else if (name == "panel") {
    l = {480, 360, 36, 6, 16, {}};
    l.buttons = {
        {"Move", "move", "Main Dialog", "Move", "", "Drag to move the window", 8, 4},
        {"Menu", "menu", "Side", "Show", "", "Show the side panel", 480 - 70, 4},
        {"Close", "close", "Main Dialog", "Exit", "", "Close", 480 - 36, 4},
    };
  } else {
    return false;
  }

  // The picture list is built from the buttons with no check for duplicates, which works because
  // no template repeats a glyph.
  t.Add({"Object=Bitmaps", "Bitmap=Graphics\\skin.bmp"});
  if (name == "panel") t.Add({"Bitmap=Graphics\\panel.bmp"});
  for (const auto& b : l.buttons) {
    for (const char* face : kFaces) t.Add({"Bitmap=Graphics\\" + b.glyph + face + ".bmp"});
  }
  t.Add({"end", "Object=GlobalVars", "Home=file://<_currentdir_>/pages/index.htm", "end"});
  MainDialog(t, l, position, true);
  MainWeb(t, l, false);
  TitleLabel(t, l, false);
  for (const auto& b : l.buttons) t.Button(b);
  if (name == "panel") {
    t.Add({"Object=Panel", "Name=Side", "Style=Relative", "Bitmap=Graphics\\panel.bmp",
           "InvisibleColor=16711935", "Left=488", "Top=20", "ZOrder=5", "Visible=0", "end",
           "Object=Toolweb", "Name=SideWeb", "Parent=Side", "Left=12", "Top=40", "Width=176",
           "Height=248", "Startpage=file://<_currentdir_>/pages/side.htm", "ScrollBars=1", "Visible=1",
           "end"});
  }
  // The Normal state that NormalState and PoppedState name in MainDialog. It repeats the same
  // geometry, and every button gets a block here, since without one it would sit at 0,0.
  t.Add({"Object=State", "Name=Normal"});
  t.Add({"Object=MainDialog", "Bitmap=Graphics\\skin.bmp"});
  t.Key("ILeft", 40);
  t.Key("ITop", l.title_h + l.bar_h + 10);
  t.Key("IRight", l.width - 40);
  t.Key("IBottom", l.height - l.status_h - 10);
  t.Add({"end"});
  MainWeb(t, l, true);
  TitleLabel(t, l, true);
  if (name == "panel") {
    // The side view gets its place and size from the state.
    t.Add({"Object=Panel", "Name=Side", "Left=488", "Top=20", "end", "Object=Toolweb", "Name=SideWeb", "Left=12",
           "Top=40", "Width=176", "Height=248", "end"});
  }
  for (const auto& b : l.buttons) t.StateButton(b);
  t.Add({"endState"});

  files.Add("Config.WEX", EncodeProjectBytes(t.Get(), false, "Config.WEX"));
  files.Add("tests/start.scenario", Scenario(name, title));
  // The skin is drawn from the same layout numbers that set the stretch rectangle and the view
  // sizes, so the picture and the project text agree.
  files.Add("Graphics/skin.bmp", WindowSkin(l.width, l.height, l.title_h, l.bar_h, l.status_h).Bmp());
  // The side view at 12,40 with size 176×248 ends at 188,288, which lies inside this 200×300
  // panel.
  if (name == "panel") files.Add("Graphics/panel.bmp", PanelSkin(200, 300).Bmp());
  AddButtonPictures(files, l.buttons);
  files.Add("pages/index.htm",
            Page(title, "<h1>" + title + "</h1>\n<p>This page is <code>pages/index.htm</code>. Edit it, "
                        "or <code>Config.WEX</code>, or a picture in <code>Graphics/</code>, while "
                        "<code>ambrelet run</code> shows the project: the window follows.</p>"));
  if (name == "panel") {
    files.Add("pages/side.htm", Page("Side", "<h2>Side panel</h2>\n<p><code>pages/side.htm</code></p>"));
  }
  return true;
}

// The folder's name as the project's title, in the letters every page and
// the Windows-1252 project file can hold as they are.
std::string TitleOf(const fs::path& folder) {
  // A path with a trailing slash has an empty filename, so the parent is used instead: "proj/"
  // gives "proj". Every character other than a letter, a digit, '-', '_' or '.' becomes a space,
  // so "my app!" gives "my app ", and an empty result falls back to "Ambrelet".
  std::string name = (folder.filename().empty() ? folder.parent_path() : folder).filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = ' ';
  }
  return name.empty() ? std::string("Ambrelet") : name;
}

int Run(const std::vector<std::string>& argv) {
  Args args("new", kUsage);
  std::string kind = "browser";
  args.Value("template", 't', &kind);
  args.Positional(1, 1, "one folder to make the project in");
  if (auto status = args.Parse(argv)) return *status;
  const fs::path folder = args.Rest()[0];

  Files files;
  // The template is built before the folder is checked or touched, so an unknown template writes
  // nothing at all.
  if (!MakeTemplate(kind, TitleOf(folder), files)) {
    return args.Usage("unknown template '" + kind + "' (browser, kiosk or panel)");
  }
  std::error_code ec;
  const bool existed = fs::exists(folder, ec);
  // An existing folder is accepted only when it is empty. A file, or a folder with anything in it,
  // fails before anything is written.
  if (existed && !(fs::is_directory(folder, ec) && fs::is_empty(folder, ec))) {
    return args.Fail(folder.string() + ": exists and is not an empty folder");
  }
  try {
    // create_directories also creates the project folder itself, and each file is written with
    // WriteFileAtomically.
    fs::create_directories(folder / "Graphics");
    fs::create_directories(folder / "pages");
    fs::create_directories(folder / "tests");
    for (const auto& [path, bytes] : files.list) WriteFileAtomically((folder / path).string(), bytes);
  } catch (const std::exception& e) {
    // Leave nothing half made behind: the folder was new or empty.
    if (existed) {
      // A folder that existed before keeps itself but loses everything written into it. A folder
      // made by this run is removed whole.
      for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
    } else {
      fs::remove_all(folder, ec);
    }
    return args.Fail(folder.string() + ": " + e.what());
  }
  std::printf("made %s (%s, %zu files)\nnext: ambrelet run %s\n", folder.c_str(), kind.c_str(),
              files.list.size(), folder.c_str());
  return kExitOk;
}

const Register kNew("new", "make a new project folder from a template", Run);

}  // namespace
}  // namespace ambrelet::cli
