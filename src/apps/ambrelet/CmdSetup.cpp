// ambrelet setup: one installer file from a project folder.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/PackagingOptions.h"
#include "apps/ambrelet/SetupSkin.h"
#include "installer/SetupDescription.h"
#include "packaging/Bundle.h"
#include "base/FileUtil.h"
#include "packaging/Payload.h"
#include "packaging/Startup.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"
#include "base/Text.h"

namespace ambrelet::cli {
namespace {

constexpr const char* kUsage =
    "Usage: ambrelet setup <project folder> -o <installer> [options]\n"
    "\n"
    "Writes one installer file: the Setup wizard carrying the runtime (under the\n"
    "application's file name), the project, its pictures, sounds and other\n"
    "folders, the Uninstall program, the licence and readme texts, a wizard skin\n"
    "and a Setup.ini made from the options below (or the one given). Running\n"
    "the installer walks the user through the wizard and installs the\n"
    "application with menu entries, a desktop entry and an uninstall entry.\n"
    "\n"
    "Options:\n"
    "  -o <installer>          the file to write (required)\n"
    "  --title <text>          the application's title (default: the folder's name)\n"
    "  --target <name>         the runtime's file name once installed (default: the title)\n"
    "  --language English|German\n"
    "                          the wizard's language (default English)\n"
    "  --licence <file>        a licence text the user must accept\n"
    "  --readme <file>         a readme text the user may open at the end\n"
    "  --destination <folder>  the default folder below the program-files folder\n"
    "                          (default: the title)\n"
    "  --group <name>          the default program group in the menu (default: the title;\n"
    "                          an empty name makes no group)\n"
    "  --desktop-icon          offer a desktop entry, ticked\n"
    "  --launch                offer to start the application at the end, ticked\n"
    "  --setup-ini <file>      take this Setup.ini as it is instead of making one\n"
    "  --skin <folder>         wizard pictures of your own (the names --write-skin writes)\n"
    "  --write-skin <folder>   write the default wizard pictures there and stop\n"
    "  --runtime <file>        the runtime (default: Builder next to ambrelet)\n"
    "  --setup-program <file>  the wizard (default: Setup next to ambrelet)\n"
    "  --uninstall <file>      the uninstall program (default: Uninstall next to ambrelet,\n"
    "                          left out with a warning when there is none)\n"
    "  --level none|fastest|default|maximum\n"
    "  -h, --help              show this help\n"
    "\n"
    "Exit status: 0 when the installer was written, 1 when it could not be, 2 for a\n"
    "wrong command line.\n";

struct SetupOptions {
  std::string project, output, title, target, language = "English", licence, readme, destination, group;
  bool group_given = false, desktop_icon = false, launch = false, help = false;
  std::string setup_ini, skin, write_skin, runtime, setup_program, uninstall;
  TFileCompressionLevel level = TFileCompressionLevel::fcDefault;
};

bool Parse(const std::vector<std::string>& args, SetupOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string level;
    bool ok = true;
    if (a == "-h" || a == "--help") o.help = true;
    else if (a == "-o" || a == "--output") ok = value(o.output);
    else if (a == "--title") ok = value(o.title);
    else if (a == "--target") ok = value(o.target);
    else if (a == "--language") ok = value(o.language);
    else if (a == "--licence" || a == "--license") ok = value(o.licence);
    else if (a == "--readme") ok = value(o.readme);
    else if (a == "--destination") ok = value(o.destination);
    else if (a == "--group") ok = o.group_given = value(o.group);
    else if (a == "--desktop-icon") o.desktop_icon = true;
    else if (a == "--launch") o.launch = true;
    else if (a == "--setup-ini") ok = value(o.setup_ini);
    else if (a == "--skin") ok = value(o.skin);
    else if (a == "--write-skin") ok = value(o.write_skin);
    else if (a == "--runtime") ok = value(o.runtime);
    else if (a == "--setup-program") ok = value(o.setup_program);
    else if (a == "--uninstall") ok = value(o.uninstall);
    else if (a == "--level") {
      ok = value(level);
      if (ok && !ParseLevel(level, o.level)) {
        error = "unknown level '" + level + "' (none, fastest, default or maximum)";
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option '" + a + "'";
      return false;
    } else if (o.project.empty()) {
      o.project = a;
    } else {
      error = "only one project folder can be given";
      return false;
    }
    if (!ok) return false;
  }
  if (o.language != "English" && o.language != "German") {
    error = "--language must be English or German";
    return false;
  }
  return true;
}

std::string Flag(bool on) { return on ? "1" : "0"; }

// The member name of a file the payload carries at its top.
std::string TopName(const std::string& path, const char* what) {
  if (!IsRegularFile(path)) throw Error(path + ": no such " + std::string(what) + " file");
  return NameOf(path);
}

Lines MakeSetupIni(const SetupOptions& o, const std::vector<std::string>& addfiles, const std::string& licence,
                   const std::string& readme) {
  const SetupSkinLayout l;
  Lines s = {"Ambrelet setup 1.0 Setup.ini", "Object=Setup", "Name=Setup", "TargetFile=" + o.target,
             "Method=Copy", "Description=" + o.title, "Icon="};
  for (const auto& f : addfiles) s.push_back("Addfile=" + f);
  const Lines rest = {"Encrypted=0",
                      "AlphaColor=0",
                      "SetupName=Setup",
                      "ControlPanel=SetupPanel",
                      "TextBoxColor=" + std::to_string(l.page_colour),
                      "Fontname=Sans",
                      "Fontcolor=" + std::to_string(l.text_colour),
                      "Fontheight=-13",
                      "AmbreletTitle=" + o.title,
                      "Language=" + o.language,
                      "Licence=" + licence,
                      "Destination=" + o.destination,
                      "Folder=" + o.group,
                      "ReadMe=" + readme,
                      "LaunchProg=" + Flag(o.launch),
                      "DesktopIcon=" + Flag(o.desktop_icon),
                      "end",
                      "Object=Toolweb",
                      "Name=SetupPages",
                      "Top=" + std::to_string(l.page_top),
                      "Left=" + std::to_string(l.page_left),
                      "Width=" + std::to_string(l.page_width),
                      "Height=" + std::to_string(l.page_height),
                      "end",
                      "Object=Panel",
                      "Name=SetupPanel",
                      "Bitmap=SetupSkin.bmp",
                      "InvisibleColor=" + std::to_string(l.key_colour),
                      "end"};
  s.insert(s.end(), rest.begin(), rest.end());
  const std::pair<const char*, int> buttons[] = {{"Back", l.back_left}, {"Forward", l.forward_left}, {"Cancel", l.cancel_left}};
  for (const auto& [name, left] : buttons) {
    const std::string n = name;
    const Lines b = {"Object=Button", "Name=" + n + "Button", "Action=" + n, "Top=" + std::to_string(l.button_top),
                     "Left=" + std::to_string(left), "Mask=Setup" + n + ".bmp", "Touched=Setup" + n + "Over.bmp",
                     "Pressed=Setup" + n + "Down.bmp", "Disabled=Setup" + n + "Off.bmp",
                     "InvisibleColor=" + std::to_string(l.key_colour), "end"};
    s.insert(s.end(), b.begin(), b.end());
  }
  return s;
}

void Build(SetupOptions o) {
  const std::string tools = FolderOf(OwnExecutablePath(nullptr));
  if (o.runtime.empty()) o.runtime = tools + "Builder";
  if (o.setup_program.empty()) o.setup_program = tools + "Setup";
  const bool uninstall_given = !o.uninstall.empty();
  if (o.uninstall.empty()) o.uninstall = tools + "Uninstall";
  std::string project = o.project;
  while (project.size() > 1 && project.back() == '/') project.pop_back();
  if (o.title.empty()) o.title = NameOf(project);
  if (o.target.empty()) o.target = o.title;
  if (o.destination.empty()) o.destination = o.title;
  if (!o.group_given) o.group = o.title;
  if (!IsPlainName(o.title) || Trim(o.title).empty()) throw Error("--title \"" + o.title + "\" cannot name a folder or shortcut");
  if (!IsPlainName(o.target) || Trim(o.target).empty()) throw Error("--target \"" + o.target + "\" must be a plain file name");
  if (!IsPlainName(o.group)) throw Error("--group \"" + o.group + "\" must be a plain folder name");
  if (!IsContainedPath(o.destination)) throw Error("--destination \"" + o.destination + "\" must stay below the program-files folder");
  if (!IsRegularFile(o.setup_program)) throw Error(o.setup_program + ": no Setup program there (use --setup-program)");

  ScratchFolder scratch("ambrelet-setup");
  TZLBArchive writer;
  writer.CompressionLevel = o.level;
  BundleOptions b;
  b.ProjectFolder = project;
  b.Runtime = o.runtime;
  b.Level = o.level;
  b.OnWarning = [](const std::string& w) { std::fprintf(stderr, "ambrelet setup: warning: %s\n", w.c_str()); };
  ProjectPayload payload = PackProject(b, scratch.Path(), writer);

  std::vector<std::string> addfiles = {o.target};
  for (const auto& f : payload.Files) {
    std::string w = f;
    for (char& c : w)
      if (c == '/') c = '\\';
    addfiles.push_back(w);
  }
  payload.Members.push_back({o.runtime, o.target, ""});

  if (IsRegularFile(o.uninstall)) {
    payload.Members.push_back({o.uninstall, "Uninstall", ""});
    addfiles.push_back("Uninstall");
  } else if (uninstall_given) {
    throw Error(o.uninstall + ": no uninstall program there");
  } else {
    std::fprintf(stderr, "ambrelet setup: warning: %s: no Uninstall program; the installer carries none\n",
                 o.uninstall.c_str());
  }
  std::string licence, readme;
  if (!o.licence.empty()) {
    licence = TopName(o.licence, "licence");
    payload.Members.push_back({o.licence, licence, ""});
    addfiles.push_back(licence);
  }
  if (!o.readme.empty()) {
    readme = TopName(o.readme, "readme");
    if (readme == licence) throw Error("the licence and the readme need different file names");
    payload.Members.push_back({o.readme, readme, ""});
    addfiles.push_back(readme);
  }

  // The wizard's pictures: the author's, or ours.
  std::string skin = scratch.Path();
  if (!o.skin.empty()) {
    skin = o.skin + (o.skin.back() == '/' ? "" : "/");
  } else {
    WriteDefaultSetupSkin(skin, SetupSkinLayout{});
  }
  for (const auto& f : SetupSkinFiles()) {
    if (!IsRegularFile(skin + f)) throw Error(skin + f + ": a picture of the wizard skin is missing");
    payload.Members.push_back({skin + f, f, ""});
  }

  const std::string ini = scratch.Path() + "Setup.ini";
  if (!o.setup_ini.empty()) {
    // Checked before it goes in: a broken description would only fail on
    // the user's machine.
    LoadSetupDescription(o.setup_ini, "");
    payload.Members.push_back({o.setup_ini, "Setup.ini", ""});
  } else {
    WriteProjectFile(ini, MakeSetupIni(o, addfiles, licence, readme), false);
    payload.Members.push_back({ini, "Setup.ini", ""});
  }

  const std::string data = scratch.Path() + "Data.Wex";
  writer.CreateArchive(data, payload.Members);
  AppendPayload(o.setup_program, data, o.output);
}

int Run(const std::vector<std::string>& args) {
  SetupOptions o;
  std::string error;
  if (!Parse(args, o, error)) {
    std::fprintf(stderr, "ambrelet setup: %s\n\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  try {
    if (!o.write_skin.empty()) {
      if (!ForceFolders(o.write_skin)) throw Error("Unable to create " + o.write_skin);
      WriteDefaultSetupSkin(o.write_skin + "/", SetupSkinLayout{});
      return kExitOk;
    }
    if (o.project.empty() || o.output.empty()) {
      std::fprintf(stderr, "ambrelet setup: needs one project folder and -o <installer>\n\n%s", kUsage);
      return kExitUsage;
    }
    Build(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ambrelet setup: %s\n", e.what());
    return kExitFailure;
  }
  return kExitOk;
}

const Register kSetup("setup", "make an installer (Setup wizard) from a project folder", Run);

}  // namespace
}  // namespace ambrelet::cli
