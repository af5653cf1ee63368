// ambrelet setup: one installer file from a project folder.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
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
#include "base/AtomicFile.h"
#include "base/Windows1252.h"

namespace ambrelet::cli {
namespace {

// Help text handed to Args for the setup command.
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
    "  -o, --output <installer>\n"
    "                          the file to write (required)\n"
    "  --title <text>          the application's title (default: the folder's name)\n"
    "  --target <name>         the runtime's file name once installed (default: the title)\n"
    "  --language English|German\n"
    "                          the wizard's language (default English)\n"
    "  --licence <file>        a licence text the user must accept (also --license)\n"
    "  --readme <file>         a readme text the user may open at the end\n"
    "  --destination <folder>  the default folder below the program-files folder\n"
    "                          (default: the title)\n"
    "  --group <name>          the default program group in the menu (default: the title;\n"
    "                          an empty name makes no group)\n"
    "  --categories <list>     the menu entry's categories, ';'-separated\n"
    "                          (default Utility;)\n"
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

// Option values with their defaults: English, "Utility;" and the default compression level.
// group_given tells an absent --group (the title is used) from an explicit empty one (no program
// group).
struct SetupOptions {
  std::string project, output, title, target, language = "English", licence, readme, destination, group;
  std::string categories = "Utility;";
  bool group_given = false, desktop_icon = false, launch = false;
  std::string setup_ini, skin, write_skin, runtime, setup_program, uninstall;
  TFileCompressionLevel level = TFileCompressionLevel::fcDefault;
};

// Setup.ini writes its ticked choices as "1" or "0".
std::string Flag(bool on) { return on ? "1" : "0"; }

// Only whether the text can be encoded matters; the encoded bytes and the bad-character count are
// discarded.
bool FitsWindows1252(const std::string& text) {
  std::string bytes;
  std::size_t bad = 0;
  return TryEncodeWindows1252(text, bytes, bad);
}

// UTF-8 without line breaks or NUL: what one line of Setup.ini holds.
bool IsOneLine(const std::string& text) {
  // NextUtf8 advances i one character at a time. Invalid UTF-8, CR, LF or NUL makes the text fail,
  // so "A\nB" is refused.
  std::size_t i = 0;
  char32_t c = 0;
  while (i < text.size()) {
    if (!NextUtf8(text, i, c) || c == '\r' || c == '\n' || c == 0) return false;
  }
  return true;
}

// The member name of a file the payload carries at its top.
std::string TopName(const std::string& path, const char* what) {
  // The member name is the file's own name, so "/docs/LICENSE.txt" is carried as "LICENSE.txt" at
  // the payload's top. It throws when the path is not a regular file.
  if (!IsRegularFile(path)) throw Error(path + ": no such " + std::string(what) + " file");
  return NameOf(path);
}

Lines MakeSetupIni(const SetupOptions& o, const std::vector<std::string>& addfiles, const std::string& licence,
                   const std::string& readme) {
  // The layout's default values are used, the same SetupSkinLayout{} that WriteDefaultSetupSkin
  // draws with, so the positions and colours written here match the default pictures.
  const SetupSkinLayout l;
  Lines s = {"Ambrelet setup 1.0 Setup.ini", "Object=Setup", "Name=Setup", "TargetFile=" + o.target,
             "Method=Copy", "Description=" + o.title, "Icon="};
  // One Addfile line per carried file, in the order of addfiles, which starts with the target.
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
                      "Categories=" + o.categories,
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
  // The Setup object, ending in "end", is followed by the page area and the skin panel, each a
  // block closed by "end".
  s.insert(s.end(), rest.begin(), rest.end());
  // Three buttons, each placed at its own left edge. Back, for example, becomes BackButton with
  // Action=Back and the pictures SetupBack.bmp, SetupBackOver.bmp, SetupBackDown.bmp and
  // SetupBackOff.bmp.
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

// Fills the defaults, checks every value (each mistake throws Error), packs the project, adds the
// runtime, Uninstall, texts, skin and Setup.ini as members, writes them into Data.Wex and has
// AppendPayload write the output from the Setup program and that archive.
void Build(SetupOptions o, const std::function<void(const std::string&)>& warn) {
  // The default runtime, wizard and uninstaller are looked up in this executable's own folder.
  const std::string tools = FolderOf(OwnExecutablePath(nullptr));
  if (o.runtime.empty()) o.runtime = tools + "Builder";
  if (o.setup_program.empty()) o.setup_program = tools + "Setup";
  // Noted before the default is filled in: a missing default Uninstall only warns, while a missing
  // given one fails.
  const bool uninstall_given = !o.uninstall.empty();
  if (o.uninstall.empty()) o.uninstall = tools + "Uninstall";
  std::string project = o.project;
  while (project.size() > 1 && project.back() == '/') project.pop_back();
  if (o.title.empty()) o.title = NameOf(project);
  if (o.target.empty()) {
    // The payload's member names are Windows-1252 (see archive-format.md);
    // a title beyond it still names the menu entries and the folder.
    o.target = o.title;
    // The target falls back from the title to the folder's name and then to "Ambrelet", taking the
    // first that fits Windows-1252.
    if (!FitsWindows1252(o.target)) o.target = FitsWindows1252(NameOf(project)) ? NameOf(project) : "Ambrelet";
  }
  if (o.destination.empty()) o.destination = o.title;
  // The group defaults to the title only when --group was absent; an explicit empty value stays
  // empty.
  if (!o.group_given) o.group = o.title;
  if (!IsPlainName(o.title) || Trim(o.title).empty() || !IsOneLine(o.title)) {
    throw Error("--title \"" + o.title + "\" cannot name a folder or shortcut");
  }
  if (!IsPlainName(o.target) || Trim(o.target).empty() || !IsOneLine(o.target)) {
    throw Error("--target \"" + o.target + "\" must be a plain file name");
  }
  // Only a --target given on the command line can fail here, because each defaulted target already
  // fits Windows-1252.
  if (!FitsWindows1252(o.target)) {
    throw Error("--target \"" + o.target + "\": the installer stores file names in Windows-1252, which cannot hold it");
  }
  // Registered categories are letters, digits, '-' and '_' (X- for one's own).
  if (Trim(o.categories).empty() ||
      o.categories.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_;") != std::string::npos) {
    // For example, "Utility;Network;" passes, while "Utility Network" fails on the space and an
    // empty or blank list fails too.
    throw Error("--categories \"" + o.categories + "\" must be names separated by ';' (as Utility;Network;)");
  }
  // The group and destination are each written as one Setup.ini line, so each must be single-line
  // UTF-8.
  for (const auto& [option, value] : {std::pair{"--group", &o.group}, std::pair{"--destination", &o.destination}}) {
    if (!IsOneLine(*value)) throw Error(std::string(option) + " \"" + *value + "\" must be one line of text");
  }
  if (!IsPlainName(o.group)) throw Error("--group \"" + o.group + "\" must be a plain folder name");
  // The destination is a path below the program-files folder and must not leave it.
  if (!IsContainedPath(o.destination)) throw Error("--destination \"" + o.destination + "\" must stay below the program-files folder");
  // The wizard program is required, since the output is made from it together with the archive.
  if (!IsRegularFile(o.setup_program)) throw Error(o.setup_program + ": no Setup program there (use --setup-program)");

  // The scratch folder holds the packed pieces, the default skin, a generated Setup.ini and
  // Data.Wex until the installer is written.
  ScratchFolder scratch("ambrelet-setup");
  TZLBArchive writer;
  // The level is given to the archive writer and to PackProject alike.
  writer.CompressionLevel = o.level;
  BundleOptions b;
  b.ProjectFolder = project;
  b.Runtime = o.runtime;
  b.Output = o.output;
  b.Level = o.level;
  b.OnWarning = [&](const std::string& w) { warn(w); };
  // Packs the project into the scratch folder and returns the archive members together with the
  // relative names of the files it carries; warnings are forwarded to warn.
  ProjectPayload payload = PackProject(b, scratch.Path(), writer);

  // The target comes first in addfiles. Payload names are rewritten with backslashes, so
  // "pics/a.bmp" is listed as "pics\a.bmp".
  std::vector<std::string> addfiles = {o.target};
  for (const auto& f : payload.Files) {
    std::string w = f;
    for (char& c : w)
      if (c == '/') c = '\\';
    addfiles.push_back(w);
  }
  // The runtime is carried under the target name, which is the name Setup.ini's TargetFile gives.
  payload.Members.push_back({o.runtime, o.target, ""});

  if (IsRegularFile(o.uninstall)) {
    payload.Members.push_back({o.uninstall, "Uninstall", ""});
    addfiles.push_back("Uninstall");
  } else if (uninstall_given) {
    throw Error(o.uninstall + ": no uninstall program there");
  } else {
    warn(o.uninstall + ": no Uninstall program; the installer carries none");
  }
  // Each text is carried at the top under its own file name, and Setup.ini names it by that same
  // name.
  std::string licence, readme;
  if (!o.licence.empty()) {
    licence = TopName(o.licence, "licence");
    payload.Members.push_back({o.licence, licence, ""});
    addfiles.push_back(licence);
  }
  if (!o.readme.empty()) {
    readme = TopName(o.readme, "readme");
    // Both texts sit at the payload's top, so equal names would collide.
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
  // Every picture in SetupSkinFiles must be present, from either source, and each is carried under
  // its own name.
  for (const auto& f : SetupSkinFiles()) {
    if (!IsRegularFile(skin + f)) throw Error(skin + f + ": a picture of the wizard skin is missing");
    payload.Members.push_back({skin + f, f, ""});
  }

  const std::string ini = scratch.Path() + "Setup.ini";
  // A given Setup.ini is taken as it is. A generated one is encoded by EncodeSetupDescription and
  // written atomically before it is carried.
  if (!o.setup_ini.empty()) {
    // Checked before it goes in: a broken description would only fail on
    // the user's machine.
    LoadSetupDescription(o.setup_ini, "");
    payload.Members.push_back({o.setup_ini, "Setup.ini", ""});
  } else {
    WriteFileAtomically(ini, EncodeSetupDescription(MakeSetupIni(o, addfiles, licence, readme)));
    payload.Members.push_back({ini, "Setup.ini", ""});
  }

  // The members are written into Data.Wex, and AppendPayload then combines the Setup program and
  // that archive into the output.
  const std::string data = scratch.Path() + "Data.Wex";
  writer.CreateArchive(data, payload.Members);
  AppendPayload(o.setup_program, data, o.output);
}

// Declares the options and parses them. --write-skin writes the default pictures and returns
// before a project is needed; otherwise a folder and -o are required.
int Run(const std::vector<std::string>& argv) {
  Args args("setup", kUsage);
  SetupOptions o;
  LevelOption level;
  args.Value("output", 'o', &o.output);
  const std::pair<const char*, std::string*> values[] = {
      {"title", &o.title},         {"target", &o.target},       {"licence", &o.licence},
      {"license", &o.licence},     {"readme", &o.readme},       {"destination", &o.destination},
      {"group", &o.group},         {"setup-ini", &o.setup_ini}, {"skin", &o.skin},
      {"write-skin", &o.write_skin}, {"runtime", &o.runtime},   {"setup-program", &o.setup_program},
      {"uninstall", &o.uninstall}, {"categories", &o.categories}};
  for (const auto& [name, out] : values) args.Value(name, 0, out);
  // --language accepts only English or German.
  args.Choice("language", 0, &o.language, {"English", "German"});
  args.Flag("desktop-icon", 0, &o.desktop_icon);
  args.Flag("launch", 0, &o.launch);
  // LevelOption declares --level; its value is read after parsing.
  level.Declare(args);
  // The folder is optional at parse time so that --write-skin can be used alone; its presence is
  // checked after.
  args.Positional(0, 1, "one project folder");
  if (auto status = args.Parse(argv)) return *status;
  // Args reports whether --group appeared at all, which an empty value alone cannot show.
  o.group_given = args.Given("group");
  o.level = level.Level();
  try {
    if (!o.write_skin.empty()) {
      if (!ForceFolders(o.write_skin)) throw Error("Unable to create " + o.write_skin);
      // The folder path gets a '/' added, because WriteDefaultSetupSkin builds each picture's path
      // by appending its name.
      WriteDefaultSetupSkin(o.write_skin + "/", SetupSkinLayout{});
      return kExitOk;
    }
    if (args.Rest().empty() || o.output.empty()) return args.Usage("needs one project folder and -o <installer>");
    o.project = args.Rest()[0];
    // Build's warnings are passed to args.Warn, and its Error exceptions reach the catch below.
    Build(o, [&](const std::string& w) { args.Warn(w); });
  } catch (const std::exception& e) {
    return args.Fail(e.what());
  }
  return kExitOk;
}

// Registers the command as "setup".
const Register kSetup("setup", "make an installer (Setup wizard) from a project folder", Run);

}  // namespace
}  // namespace ambrelet::cli
