#include "installer/SetupPayload.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "packaging/FileUtil.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"
#include "project/Errors.h"

namespace ambrelet {
namespace {

void ExtractInto(TZLBArchive& archive, const std::string& file, const std::string& folder) {
  archive.OpenArchive(file);
  archive.ExtractArchive(folder);
  archive.CloseArchive();
}

bool EndsWithX(const std::string& name) {
  return name.size() > 2 && (name.compare(name.size() - 2, 2, ".x") == 0 || name.compare(name.size() - 2, 2, ".X") == 0);
}

}  // namespace

void UnpackSetupPayload(const std::string& exe_file, const std::string& w) {
  for (const char* sub : {"Graphics", "Sounds", "Additional"}) {
    if (!ForceFolders(w + sub)) throw Error("Unable to create " + w + sub);
  }
  SavePayload(exe_file, w + "Data.Wex");
  TZLBArchive archive;
  ExtractInto(archive, w + "Data.Wex", w);

  auto member = [&](const std::string& name) {
    const std::string found = FindEntryIgnoringCase(w, name);
    return w + (found.empty() ? name : found);
  };
  // Unconditional: a payload without pictures is damaged.
  const std::string gfx = member("gfx.x");
  ExtractInto(archive, gfx, w + "Graphics/");
  const std::string snd = member("snd.x");
  if (IsRegularFile(snd)) ExtractInto(archive, snd, w + "Sounds/");

  const std::string additional = member("Additional.x");
  if (IsRegularFile(additional)) UnpackNested(additional);
  // Other project folders travel as "<folder>.x" as in the runtime's
  // payload, so that their files can be installed too.
  std::vector<std::string> names;
  if (DIR* d = opendir(w.c_str())) {
    while (dirent* ent = readdir(d)) names.emplace_back(ent->d_name);
    closedir(d);
  }
  for (const auto& n : names) {
    const std::string path = w + n;
    struct stat st {};
    if (!EndsWithX(n) || path == gfx || path == snd || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    UnpackNested(path);
  }
}

}  // namespace ambrelet
