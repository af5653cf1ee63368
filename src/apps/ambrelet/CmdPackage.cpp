// ambrelet package: a Debian package of an Ambrelet, built with dpkg-deb.
//
// The package holds the runtime under the application's title with the
// project folder beside it in /usr/lib/<name>/ (the runtime reads a
// project from its own folder, so nothing is unpacked at each start), a
// link /usr/bin/<name> to it, a desktop entry, hicolor icons made from the
// project's icon picture, AppStream metainfo, the copyright and changelog
// Debian asks for and a manual page. Every field is checked before
// anything is written.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/DebianFiles.h"
#include "apps/ambrelet/DebianRules.h"
#include "apps/ambrelet/IconPictures.h"
#include "apps/ambrelet/ProjectInput.h"
#include "apps/ambrelet/RunTool.h"
#include "base/Errors.h"
#include "base/FileUtil.h"
#include "base/Text.h"
#include "installer/SetupDescription.h"
#include "packaging/Bundle.h"
#include "packaging/Startup.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFile.h"
#include "project/ProjectWalk.h"

namespace ambrelet::cli {
namespace {

namespace fs = std::filesystem;

// Help text handed to Args. The bracketed names are the MainDialog keys that PackageKeys reads;
// the description, title, app id, categories and runtime come only from options or defaults.
constexpr const char* kUsage =
    "Usage: ambrelet package <project folder> --deb -o <folder> [options]\n"
    "\n"
    "Makes a Debian package of the application with dpkg-deb: the runtime\n"
    "and the project in /usr/lib/<name>/, the command <name> on the PATH, a\n"
    "menu entry, icons at the usual sizes made from the icon picture,\n"
    "AppStream metainfo, the copyright, a changelog and a manual page. Its\n"
    "dependencies are what the runtime links (dpkg-shlibdeps). Install it\n"
    "with: apt-get install ./<name>_<version>_<architecture>.deb\n"
    "\n"
    "Each value comes from its option, else from the key of the project's\n"
    "MainDialog block named in brackets. Every value is checked first: a\n"
    "mistake is reported before anything is written.\n"
    "\n"
    "Options:\n"
    "  --deb                   make a Debian package (the kind made today)\n"
    "  -o, --output <folder>   where the package goes (made when missing)\n"
    "  --name <name>           package name and command (PackageName; default:\n"
    "                          the title in lower case)\n"
    "  --version <version>     package version, such as 1.2.0 (PackageVersion)\n"
    "  --summary <text>        one line, at most 80 characters (PackageSummary)\n"
    "  --description <text>    a longer description; a blank line parts paragraphs\n"
    "  --maintainer <who>      Name <mail address> (PackageMaintainer; default:\n"
    "                          $DEBFULLNAME <$DEBEMAIL>)\n"
    "  --licence <name>        SPDX licence name (PackageLicence; also --license)\n"
    "  --licence-file <file>   the licence's text, needed unless Debian ships it\n"
    "                          (Apache-2.0, GPL, LGPL, MPL-2.0, CC0-1.0)\n"
    "  --homepage <address>    the application's web page (PackageHomepage)\n"
    "  --icon <picture>        square PNG or BMP, 256 x 256 best (Icon)\n"
    "  --title <text>          the menu's name and window title (default: the\n"
    "                          folder's name)\n"
    "  --app-id <id>           reverse-DNS id for menus and software centres\n"
    "                          (default: the homepage's host turned round + name)\n"
    "  --categories <list>     menu categories (default: Network;)\n"
    "  --runtime <file>        the runtime (default: Builder next to ambrelet)\n"
    "  -h, --help              show this help\n"
    "\n"
    "Exit status: 0 when the package was written, 1 when it could not be, 2 for\n"
    "a wrong command line.\n";

// Raw command-line values. An empty string means the option was not given, and Build fills it from
// the project's keys, the environment or a default. deb is set by --deb, and Run refuses to go on
// without it.
struct Options {
  bool deb = false;
  std::string project, output, name, version, summary, description, maintainer, licence, licence_file, homepage,
      icon, title, app_id, categories, runtime;
};

// The packaging keys of the MainDialog block; the last line of a key wins,
// as when the runtime reads them.
class PackageKeys : public IProjectVisitor, public IBlockVisitor {
 public:
  // Keeps a reference to the lines and does not copy them, so the Lines object must outlive the
  // visitor; in Build both are locals and lines is declared first.
  explicit PackageKeys(const Lines& lines) : lines_(lines) {}
  // Each field holds the value of the last matching key line seen in a MainDialog block, and stays
  // empty when the key never appears.
  std::string icon, name, version, summary, maintainer, licence, homepage;

  // Sets in_dialog_ from the block's kind before walking its keys, so the Key calls made by
  // WalkObjectBlock know whether they belong to a MainDialog block; index is advanced by reference
  // past the block.
  void ObjectBlock(const KindSpec& kind, std::size_t& index) override {
    in_dialog_ = kind.block == "MainDialog";
    WalkObjectBlock(lines_, index, lines_.size(), kind, *this);
  }
  // Keys outside MainDialog are ignored. The value is trimmed and then overwrites any earlier one,
  // so "PackageVersion=1.0" followed by "PackageVersion= 1.1 " leaves version "1.1".
  void Key(std::size_t line) override {
    if (!in_dialog_) return;
    const std::string key = KeyOf(lines_[line]), value = Trim(ValueOf(lines_[line]));
    // Maps each key name to the field it fills. The match is an exact, case-sensitive string
    // comparison, and keys not in this table are ignored.
    const std::pair<const char*, std::string*> keys[] = {
        {"Icon", &icon},           {"PackageName", &name},        {"PackageVersion", &version},
        {"PackageSummary", &summary}, {"PackageMaintainer", &maintainer}, {"PackageLicence", &licence},
        {"PackageHomepage", &homepage}};
    for (const auto& [k, out] : keys)
      if (key == k) *out = value;
  }

 private:
  const Lines& lines_;
  bool in_dialog_ = false;
};

// Reads the whole file as bytes. It throws Error when the file cannot be opened, and callers catch
// that as a problem or let Run report it.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path + ": cannot be read");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, so callers can write deep paths such as
// usr/share/man/man1/x.1.gz into an empty tree. The stream state is checked after close, so a
// failed write or flush also throws. The mode (0644 unless given) is applied after the bytes are
// in.
void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  ForceFolders(FolderOf(path), 0755);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw Error(path + ": cannot be written");
  ::chmod(path.c_str(), mode);
}

// The project's files by their relative names, its folders first; hidden
// names are left out, links refused (a package must not point outside).
void CopyProject(const std::string& from, const std::string& to, const std::string& title) {
  // The destination is made and then set to 0755 explicitly, so its mode does not depend on how
  // ForceFolders created it.
  ForceFolders(to, 0755);
  ::chmod(to.c_str(), 0755);
  // Walks the whole project tree. Each entry is placed under to at its path relative to from, so
  // subfolders are mirrored.
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = fs::relative(it->path(), from);
    // Hidden names are skipped. For a hidden folder, disable_recursion_pending keeps the iterator
    // out of it, so ".git" is left out together with everything inside it.
    if (rel.filename().string().front() == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    // to ends with '/' (Build passes lib, which does), so "…/usr/lib/clock/" + "pics/a.png" gives
    // the member's path.
    const std::string target = to + rel.string();
    // Checked before the type tests, because is_directory and is_regular_file follow a link and
    // would otherwise copy what it points to.
    if (it->is_symlink()) throw Error(it->path().string() + ": a link; a package holds the file itself");
    if (it->is_directory()) {
      ForceFolders(target, 0755);
      ::chmod(target.c_str(), 0755);
    } else if (it->is_regular_file()) {
      // The runtime is written to lib + title after this copy, so a top-level project file with
      // that name would be overwritten; it is refused instead. Entries that are neither folders
      // nor regular files are passed over.
      if (rel.string() == title) throw Error(it->path().string() + ": the project holds a file named as the application's program");
      WriteFile(target, ReadWhole(it->path().string()), 0644);
    }
  }
}

// Every folder of the tree 0755 (a scratch folder is private).
void OpenFolders(const std::string& root) {
  ::chmod(root.c_str(), 0755);
  // Links to folders are passed over, so chmod never reaches a folder outside the tree through a
  // link.
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_directory() && !e.is_symlink()) ::chmod(e.path().c_str(), 0755);
}

// Installed-Size as dpkg-gencontrol counts it: KiB a file, rounded up, and
// one for each folder and link.
std::uint64_t InstalledKib(const std::string& root) {
  // Each regular file adds its size in KiB rounded up, and everything else adds one. A 1500-byte
  // file counts 2, a 1024-byte file 1, an empty file 0, and a folder or the usr/bin link 1 each.
  std::uint64_t kib = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // An entry named DEBIAN is not counted; Build calls this before DEBIAN/ is written.
    if (e.path().filename() == "DEBIAN") continue;
    if (e.is_regular_file() && !e.is_symlink()) kib += (e.file_size() + 1023) / 1024;
    else kib += 1;
  }
  return kib;
}

// Text for an error message: the tool's stderr when it wrote any, else its stdout, trimmed.
std::string Tool(const ToolResult& r) { return Trim(r.errors.empty() ? r.output : r.errors); }

// Uses SOURCE_DATE_EPOCH when it is set and non-empty, so repeated builds carry the same date;
// otherwise the current time. Build parses the result with atoll, so a non-numeric value gives 0.
std::string SourceDate() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  return epoch && *epoch ? epoch : std::to_string(static_cast<long long>(std::time(nullptr)));
}

// Runs in four stages: resolve every value, check them all, stage the package tree in a scratch
// folder, then build the .deb under a hidden .part name and rename it into place. Options arrive
// by value because defaults are filled in here.
int Build(Options o, Args& args) {
  ProjectInput input;
  std::string error;
  std::string project = o.project;
  while (project.size() > 1 && project.back() == '/') project.pop_back();
  if (!IsFolder(project)) return args.Fail(project + ": not a project folder");
  // FindProjectInput fills input.folder and input.file, which are used for the key walk, the icon
  // path and CopyProject.
  if (!FindProjectInput(project, input, error)) return args.Fail(error);
  const Lines lines = ReadProjectLines(input.file);
  PackageKeys keys(lines);
  std::size_t walk = 0;
  // walk is the line index that WalkProject advances; it starts at the first line.
  WalkProject(lines, keys, walk);

  // Options win over the project's keys.
  auto pick = [](std::string& option, const std::string& key) {
    // A value given on the command line is never replaced; a project key only fills an empty
    // option.
    if (option.empty()) option = key;
  };
  pick(o.name, keys.name);
  pick(o.version, keys.version);
  pick(o.summary, keys.summary);
  pick(o.maintainer, keys.maintainer);
  pick(o.licence, keys.licence);
  pick(o.homepage, keys.homepage);
  // An --icon path is used as given. An Icon= key is resolved against the project folder, and when
  // ResolveProjectPath returns nothing, the key is appended to the folder path so the existence
  // check below can report it.
  std::string icon = o.icon;
  if (icon.empty() && !keys.icon.empty()) {
    icon = ResolveProjectPath(input.folder, keys.icon);
    if (icon.empty()) icon = input.folder + keys.icon;
  }
  // The environment is used only when both DEBFULLNAME and DEBEMAIL are non-empty; the joined
  // "Name <mail>" form is then checked like any other maintainer value.
  if (o.maintainer.empty()) {
    const char* full = std::getenv("DEBFULLNAME");
    const char* mail = std::getenv("DEBEMAIL");
    if (full && *full && mail && *mail) o.maintainer = std::string(full) + " <" + mail + ">";
  }
  // The title defaults to the last part of the absolute, normalised project path.
  if (o.title.empty()) o.title = NameOf(fs::absolute(project).lexically_normal().string());
  // The package name is derived from the title and is checked with WhyBadPackageName below like a
  // given one.
  if (o.name.empty()) o.name = PackageNameFrom(o.title);
  // The app id is derived only when there is a homepage. Otherwise it stays empty and the check
  // below asks for --homepage or --app-id.
  if (o.app_id.empty() && !o.homepage.empty()) o.app_id = AppIdFrom(o.homepage, o.name);
  if (o.categories.empty()) o.categories = "Network;";
  // Ensures a final ';', so "Network" becomes "Network;". categories is never empty here because
  // of the default just above.
  if (o.categories.back() != ';') o.categories += ";";
  // The default runtime is the program Builder in this executable's own folder.
  if (o.runtime.empty()) o.runtime = FolderOf(OwnExecutablePath(nullptr)) + "Builder";

  // Every mistake at once, before anything is written.
  std::vector<std::string> problems;
  // Records the message when the value is empty and returns whether it is present, so each format
  // check below runs only on a value that exists.
  auto need = [&](const std::string& value, const std::string& what) {
    if (value.empty()) problems.push_back(what);
    return !value.empty();
  };
  // The WhyBad… helpers return an empty string for a good value; a non-empty reason is recorded,
  // prefixed with what was checked.
  auto check = [&](const std::string& why, const std::string& what) {
    if (!why.empty()) problems.push_back(what + ": " + why);
  };
  if (need(o.name, "no package name: give --name or PackageName=")) check(WhyBadPackageName(o.name), "package name \"" + o.name + "\"");
  if (need(o.version, "no version: give --version or PackageVersion=")) check(WhyBadVersion(o.version), "version \"" + o.version + "\"");
  if (need(o.summary, "no summary: give --summary or PackageSummary=")) check(WhyBadSummary(o.summary), "summary");
  if (need(o.maintainer, "no maintainer: give --maintainer \"Name <mail>\" or PackageMaintainer="))
    check(WhyBadMaintainer(o.maintainer), "maintainer \"" + o.maintainer + "\"");
  // The licence is only required to be present here; whether a text for it is available is checked
  // below.
  need(o.licence, "no licence: give --licence (an SPDX name such as MIT) or PackageLicence=");
  if (!o.homepage.empty()) check(WhyBadHomepage(o.homepage), "homepage \"" + o.homepage + "\"");
  if (need(o.app_id, "no application id: give --homepage (it is made from it) or --app-id"))
    check(WhyBadAppId(o.app_id), "application id \"" + o.app_id + "\"");
  // The title becomes the program's file name in /usr/lib/<name>/ and the target of the usr/bin
  // link, so it must be one plain, non-blank name with no '/'.
  if (!IsPlainName(o.title) || Trim(o.title).empty() || o.title.find('/') != std::string::npos)
    problems.push_back("title \"" + o.title + "\": it names the program file, so it must be a plain file name");
  std::string licence_text;
  // A given licence file takes precedence. Without one, a licence for which CommonLicenceFile
  // knows no shipped text is a problem.
  if (!o.licence_file.empty()) {
    if (!IsRegularFile(o.licence_file)) problems.push_back(o.licence_file + ": no such licence file");
    else licence_text = ReadWhole(o.licence_file);
  } else if (!o.licence.empty() && CommonLicenceFile(o.licence).empty()) {
    problems.push_back("licence " + o.licence + ": Debian ships no text of it; give it with --licence-file");
  }
  Bitmap32 picture;
  // The picture is read during the checks so that an unreadable or unsuitable picture is listed
  // with the other problems; ReadIconPicture reports these by throwing Error.
  if (need(icon, "no icon picture: give --icon or Icon= (a square PNG or BMP)")) {
    if (!IsRegularFile(icon)) {
      problems.push_back(icon + ": the icon picture does not exist");
    } else {
      try {
        picture = ReadIconPicture(icon);
      } catch (const Error& e) {
        problems.push_back(e.what());
      }
    }
  }
  if (!IsExecutableFile(o.runtime)) problems.push_back(o.runtime + ": no runtime there (use --runtime)");
  // A missing output folder is made later; only an existing path that is not a folder is refused.
  if (PathExists(o.output) && !IsFolder(o.output)) problems.push_back(o.output + ": not a folder");
  // Each missing tool is reported with the Debian package that ships it: dpkg-deb comes from dpkg,
  // md5sum from coreutils, and the others from dpkg-dev.
  for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "strip", "md5sum"}) {
    if (!OnPath(tool)) {
      const std::string from = std::string(tool) == "dpkg-deb" ? "dpkg" : std::string(tool) == "md5sum" ? "coreutils" : "dpkg-dev";
      problems.push_back(std::string(tool) + " is not installed (Debian package " + from + ")");
    }
  }
  // Each problem is printed on its own line, then one failure carries the count, for example "no
  // package written (3 problems)".
  if (!problems.empty()) {
    for (const auto& p : problems) std::fprintf(stderr, "ambrelet package: %s\n", p.c_str());
    return args.Fail("no package written (" + std::to_string(problems.size()) + " problem" +
                     (problems.size() == 1 ? "" : "s") + ")");
  }
  // A small picture only warns. Every size in IconSizes is still scaled from it, and the larger
  // sizes are enlarged.
  if (!picture.Empty() && (picture.Width() < 64 || picture.Height() < 64)) {
    args.Warn(icon + ": the icon is " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
              " pixels; the larger sizes are scaled up and look soft (256 x 256 is best)");
  }

  PackageInfo p;
  p.name = o.name;
  p.version = o.version;
  p.summary = o.summary;
  p.description = o.description;
  p.maintainer = o.maintainer;
  p.licence = o.licence;
  p.licence_text = licence_text;
  p.homepage = o.homepage;
  p.title = o.title;
  p.app_id = o.app_id;
  p.categories = o.categories;
  // A non-numeric SOURCE_DATE_EPOCH yields 0 through atoll.
  p.date = std::atoll(SourceDate().c_str());

  // Inside the scratch folder, root/ is the tree dpkg-deb packs and source/ is the stub
  // dpkg-shlibdeps runs in.
  ScratchFolder scratch("ambrelet-package");
  const std::string root = scratch.Path() + "root/";
  const std::string lib = root + "usr/lib/" + p.name + "/";
  const std::string share = root + "usr/share/";
  // The project is copied before the runtime; CopyProject has already refused a top-level file
  // named as the title, so the runtime written next replaces nothing of the project.
  CopyProject(input.folder, lib, p.title);
  const std::string program = lib + p.title;
  // The runtime is copied under the title with mode 0755, so it is the program that the usr/bin
  // link runs.
  WriteFile(program, ReadWhole(o.runtime), 0755);
  // As dh_strip does: no debugging symbols, comments or notes.
  ToolResult r = RunTool({"strip", "--remove-section=.comment", "--remove-section=.note", "--strip-unneeded", program});
  // A strip failure stops the build before anything reaches the output folder.
  if (r.status != 0) return args.Fail(o.runtime + ": strip failed: " + Tool(r));
  ForceFolders(root + "usr/bin", 0755);
  // The link target is relative, so usr/bin/clock points at ../lib/clock/Clock (name clock, title
  // Clock) wherever the tree is unpacked.
  if (::symlink(("../lib/" + p.name + "/" + p.title).c_str(), (root + "usr/bin/" + p.name).c_str()) != 0)
    return args.Fail("cannot make the link usr/bin/" + p.name);
  // The desktop entry, metainfo and icons are all named by the app id, so they refer to one
  // another by that id.
  WriteFile(share + "applications/" + p.app_id + ".desktop", DesktopEntry(p));
  WriteFile(share + "metainfo/" + p.app_id + ".metainfo.xml", MetainfoFile(p));
  // Writes one PNG per size in IconSizes, each scaled from the one picture; a side of 48 gives
  // icons/hicolor/48x48/apps/<app id>.png.
  for (int side : IconSizes()) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    WriteFile(share + "icons/hicolor/" + size + "/apps/" + p.app_id + ".png", PngBytes(ScaleIcon(picture, side)));
  }
  const std::string doc = share + "doc/" + p.name + "/";
  WriteFile(doc + "copyright", CopyrightFile(p));
  // IsNativeVersion picks the changelog's file name: changelog.gz for a native version,
  // changelog.Debian.gz otherwise.
  WriteFile(doc + (IsNativeVersion(p.version) ? "changelog.gz" : "changelog.Debian.gz"), Gzip(ChangelogFile(p)));
  WriteFile(share + "man/man1/" + p.name + ".1.gz", Gzip(ManualPage(p)));

  // What the runtime links, as Debian's own tool says it.
  const std::string source = scratch.Path() + "source/";
  // dpkg-shlibdeps reads debian/control from the folder it runs in, so a stub naming only the
  // package is written under source/.
  WriteFile(source + "debian/control", "Source: " + p.name + "\n\nPackage: " + p.name + "\nArchitecture: any\n");
  // -O prints the substitution on stdout instead of writing a substvars file, and -e names the
  // binary whose linked libraries are examined.
  r = RunTool({"dpkg-shlibdeps", "-O", "-e" + program}, source);
  if (r.status != 0) return args.Fail("dpkg-shlibdeps failed: " + Tool(r));
  const auto equals = r.output.find('=');
  // The value is taken only from output that starts with "shlibs:Depends="; "shlibs:Depends=libc6
  // (>= 2.34)" gives "libc6 (>= 2.34)". Any other output leaves depends empty.
  if (r.output.rfind("shlibs:Depends=", 0) == 0 && equals != std::string::npos) p.depends = Trim(r.output.substr(equals + 1));
  r = RunTool({"dpkg", "--print-architecture"});
  if (r.status != 0) return args.Fail("dpkg --print-architecture failed: " + Tool(r));
  // The architecture goes into the control file and into the .deb's file name.
  p.architecture = Trim(r.output);

  // Runs before the sizes and the archive, because the scratch folders are private and the
  // installed folders must be 0755.
  OpenFolders(root);
  // Counted before DEBIAN/ exists, so the control files are not part of Installed-Size.
  p.installed_kib = InstalledKib(root);
  // md5sum runs inside root with relative paths, so each line names a path such as
  // usr/lib/clock/Clock, as DEBIAN/md5sums lists them. "--" keeps a name that begins with '-' from
  // being read as an option.
  std::vector<std::string> sums = {"md5sum", "--"};
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // is_regular_file follows links, so the usr/bin link is excluded with is_symlink and is not
    // summed.
    if (e.is_regular_file() && !e.is_symlink()) sums.push_back(fs::relative(e.path(), root).string());
  }
  r = RunTool(sums, root);
  if (r.status != 0) return args.Fail("md5sum failed: " + Tool(r));
  // The control file is written after the sums are taken, so nothing under DEBIAN is listed in
  // md5sums. The folder is set to 0755 by hand because OpenFolders ran before it existed.
  WriteFile(root + "DEBIAN/control", ControlFile(p));
  WriteFile(root + "DEBIAN/md5sums", r.output);
  ::chmod((root + "DEBIAN").c_str(), 0755);

  if (!ForceFolders(o.output, 0755)) return args.Fail(o.output + ": cannot make the folder");
  // Any epoch before the first ':' is dropped from the file name, so "2:1.0-1" gives "1.0-1".
  std::string version = p.version.substr(p.version.find(':') == std::string::npos ? 0 : p.version.find(':') + 1);
  // A '/' is added only when the output lacks one: "dist", clock, 1.2.0 and amd64 give
  // "dist/clock_1.2.0_amd64.deb".
  const std::string file = o.output + (o.output.back() == '/' ? "" : "/") + p.name + "_" + version + "_" + p.architecture + ".deb";
  // The hidden ".clock_1.2.0_amd64.deb.part" sits in the same folder as the final file, so the
  // rename below stays within one file system.
  const std::string part = FolderOf(file) + "." + NameOf(file) + ".part";
  // Files owned by root whoever builds it; the package appears only whole.
  r = RunTool({"dpkg-deb", "--root-owner-group", "-Zxz", "--build", root, part});
  // The partial file is removed, so a failed build leaves nothing behind in the output folder.
  if (r.status != 0) {
    ::unlink(part.c_str());
    return args.Fail("dpkg-deb failed: " + Tool(r));
  }
  // rename replaces an existing package of the same name in one step; on failure the .part file is
  // removed.
  if (::rename(part.c_str(), file.c_str()) != 0) {
    ::unlink(part.c_str());
    return args.Fail(file + ": cannot be written");
  }
  // On success the package's path is printed on stdout, one line.
  std::printf("%s\n", file.c_str());
  return kExitOk;
}

// Declares the options, parses them and requires --deb and -o before calling Build. Exceptions
// thrown while building, such as the Error from ReadWhole or WriteFile and std::filesystem errors,
// are reported through args.Fail.
int Run(const std::vector<std::string>& argv) {
  Args args("package", kUsage);
  Options o;
  args.Flag("deb", 0, &o.deb);
  args.Value("output", 'o', &o.output);
  // Both spellings, licence and license, are bound to the same field, as are licence-file and
  // license-file.
  const std::pair<const char*, std::string*> values[] = {
      {"name", &o.name},           {"version", &o.version},         {"summary", &o.summary},
      {"description", &o.description}, {"maintainer", &o.maintainer}, {"licence", &o.licence},
      {"license", &o.licence},     {"licence-file", &o.licence_file}, {"license-file", &o.licence_file},
      {"homepage", &o.homepage},   {"icon", &o.icon},               {"title", &o.title},
      {"app-id", &o.app_id},       {"categories", &o.categories},   {"runtime", &o.runtime}};
  for (const auto& [name, out] : values) args.Value(name, 0, out);
  // Exactly one positional argument, the project folder, is accepted.
  args.Positional(1, 1, "one project folder");
  // Parse returns a status when the run should end at once (help or a bad command line), and that
  // status is returned as it is.
  if (auto status = args.Parse(argv)) return *status;
  if (!o.deb) return args.Usage("say which kind of package: --deb");
  if (o.output.empty()) return args.Usage("needs -o <folder>");
  o.project = args.Rest()[0];
  try {
    return Build(o, args);
  } catch (const std::exception& e) {
    return args.Fail(e.what());
  }
}

// Registers the command under "package" with its one-line summary and Run.
const Register kPackage("package", "make a Debian package of a project (menu entry, icons, metainfo)", Run);

}  // namespace
}  // namespace ambrelet::cli
