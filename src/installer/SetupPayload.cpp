#include "installer/SetupPayload.h"

#include "base/FileUtil.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"
#include "base/Errors.h"

namespace ambrelet {
namespace {

void ExtractInto(TZLBArchive& archive, const std::string& file, const std::string& folder, UnpackBudget& budget) {
  archive.OpenArchive(file);
  budget.Spend(archive.UnpackedSize());
  archive.ExtractArchive(folder);
  archive.CloseArchive();
}

}  // namespace

void UnpackSetupPayload(const std::string& exe_file, const std::string& w) {
  for (const char* sub : {"Graphics", "Sounds", "Additional"}) {
    if (!ForceFolders(w + sub)) throw Error("Unable to create " + w + sub);
  }
  SavePayload(exe_file, w + "Data.Wex");
  UnpackBudget budget = UnpackBudget::For(w + "Data.Wex");
  TZLBArchive archive;
  archive.CheckCRC = true;
  ExtractInto(archive, w + "Data.Wex", w, budget);

  auto member = [&](const std::string& name) {
    const std::string found = FindEntryIgnoringCase(w, name);
    return w + (found.empty() ? name : found);
  };
  // Unconditional: a payload without pictures is damaged.
  const std::string gfx = member("gfx.x");
  ExtractInto(archive, gfx, w + "Graphics/", budget);
  const std::string snd = member("snd.x");
  if (IsRegularFile(snd)) ExtractInto(archive, snd, w + "Sounds/", budget);

  const std::string additional = member("Additional.x");
  if (IsRegularFile(additional)) UnpackNested(additional, budget);
  // Other project folders travel as "<folder>.x" as in the runtime's
  // payload, so that their files can be installed too.
  UnpackFolderArchives(w, {NameOf(gfx), NameOf(snd)}, budget);
}

}  // namespace ambrelet
