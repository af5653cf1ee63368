/*
 * Unpacks the installer's own payload into a working folder in two steps, so the wizard can start
 * before the bulk is written. UnpackWizardFiles saves Data.Wex from the executable and extracts
 * Setup.ini from it. It reads that description to learn which pictures and licence the wizard
 * needs, and extracts just those. UnpackRest then writes the remaining members and unpacks the
 * nested archives gfx.x, snd.x, Additional.x and the folder archives. The two steps share the
 * still-open archive, the unpack budget made in step 1, the set of members already written and the
 * everything_ and finished_ flags, so UnpackWizardFiles must run before UnpackRest.
 */
#include "installer/SetupPayload.h"

#include "base/Errors.h"
#include "base/FileLookup.h"
#include "base/FileUtil.h"
#include "base/Text.h"
#include "installer/SetupDescription.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet {
namespace {

// Compared with SameText and looked up with FindEntryIgnoringCase, so the member may be stored in
// any letter case.
constexpr const char* kDescription = "Setup.ini";

void ExtractInto(TZLBArchive& archive, const std::string& file, const std::string& folder, UnpackBudget& budget) {
  archive.OpenArchive(file);
  budget.Spend(archive.UnpackedSize());
  archive.ExtractArchive(folder);
  archive.CloseArchive();
}

std::string MemberName(const TZLBArchive& archive, int index) {
  TZLBFileEntry e;
  archive.GetFileEntry(index, e);
  return e.FileName;
}

// The members the wizard reads before installing, lower case; false when
// one of them lies below a folder (inside a nested archive).
bool WizardMembers(const SetupDescription& d, const std::string& w, std::set<std::string>& names) {
  // An empty entry, such as a missing panel bitmap or no licence, is dropped at the empty check
  // below.
  std::vector<std::string> files = {d.PanelBitmap, d.Licence};
  for (const auto& b : d.Buttons) {
    for (const std::string* image : {&b.ImageNormal, &b.ImageOver, &b.ImagePressed, &b.ImageDisabled}) {
      files.push_back(*image);
    }
  }
  for (std::string f : files) {
    // Picture names come with the working folder in front.
    if (f.compare(0, w.size(), w) == 0) f.erase(0, w.size());
    f = ToSlashes(Trim(f));
    if (f.empty()) continue;
    // A slash means the file lives in a subfolder, which only a nested archive such as gfx.x
    // fills. The caller then unpacks everything at once.
    if (f.find('/') != std::string::npos) return false;
    names.insert(LowerName(f));
  }
  return true;
}

}  // namespace

SetupPayloadUnpacker::SetupPayloadUnpacker(std::string exe_file, std::string work_folder)
    : exe_(std::move(exe_file)), w_(std::move(work_folder)), archive_(std::make_unique<TZLBArchive>()) {}

SetupPayloadUnpacker::~SetupPayloadUnpacker() = default;

void SetupPayloadUnpacker::CheckStop() const {
  if (stop_) throw Error("Unpacking " + w_ + "Data.Wex was stopped");
}

void SetupPayloadUnpacker::UnpackWizardFiles() {
  // Created first, so these folders exist even when the payload has nothing for them.
  for (const char* sub : {"Graphics", "Sounds", "Additional"}) {
    if (!ForceFolders(w_ + sub)) throw Error("Unable to create " + w_ + sub);
  }
  SavePayload(exe_, w_ + "Data.Wex");
  // The budget is sized from the saved Data.Wex and kept in budget_ for UnpackRest.
  budget_ = std::make_unique<UnpackBudget>(UnpackBudget::For(w_ + "Data.Wex"));
  TZLBArchive& archive = *archive_;
  archive.CheckCRC = true;
  archive.OpenArchive(w_ + "Data.Wex");
  budget_->Spend(archive.UnpackedSize());
  // First pass writes only Setup.ini, so the description can decide what the second pass extracts.
  archive.ExtractArchive(w_, [&](int i) { return SameText(MemberName(archive, i), kDescription); });

  std::set<std::string> wanted;
  try {
    // An empty result means the file was not found on disk. The plain name is then tried, and its
    // load error lands in the catch below.
    const std::string found = FindEntryIgnoringCase(w_, kDescription);
    everything_ = !WizardMembers(LoadSetupDescription(w_ + (found.empty() ? kDescription : found), w_), w_, wanted);
  } catch (const Error&) {
    // The wizard reports the description's fault itself.
    everything_ = true;
  }
  // Second pass: the wizard's own members, or every member when everything_ is set. Setup.ini is
  // left out because it is already written.
  archive.ExtractArchive(w_, [&](int i) {
    const std::string name = MemberName(archive, i);
    return !SameText(name, kDescription) && (everything_ || wanted.count(LowerName(name)) > 0);
  });
  // Setup.ini joins done_ so the remaining pass in UnpackRest does not write it again.
  wanted.insert(LowerName(kDescription));
  done_ = std::move(wanted);
  // When everything is needed now, the rest runs here, and finished_ turns the later UnpackRest
  // call into a no-op.
  if (everything_) {
    UnpackRest();
    finished_ = true;
  }
}

void SetupPayloadUnpacker::UnpackRest() {
  if (finished_) return;
  TZLBArchive& archive = *archive_;
  // An empty archive name means Data.Wex is not open, so there is nothing left to extract from it
  // or to close.
  if (!archive.ArchiveName().empty()) {
    if (!everything_) {
      // CheckStop runs inside the filter, so Stop takes effect between members. Names are lowered
      // before being looked up in done_.
      archive.ExtractArchive(w_, [&](int i) {
        CheckStop();
        return done_.count(LowerName(MemberName(archive, i))) == 0;
      });
    }
    archive.CloseArchive();
  }
  // Resolves a member name in any letter case within the working folder. It falls back to the name
  // as given when nothing matches.
  auto member = [&](const std::string& name) {
    const std::string found = FindEntryIgnoringCase(w_, name);
    return w_ + (found.empty() ? name : found);
  };
  CheckStop();
  // Unconditional: a payload without pictures is damaged.
  const std::string gfx = member("gfx.x");
  ExtractInto(archive, gfx, w_ + "Graphics/", *budget_);
  CheckStop();
  const std::string snd = member("snd.x");
  // snd.x and Additional.x are optional: each is unpacked only when present as a regular file.
  if (IsRegularFile(snd)) ExtractInto(archive, snd, w_ + "Sounds/", *budget_);
  CheckStop();
  const std::string additional = member("Additional.x");
  if (IsRegularFile(additional)) UnpackNested(additional, *budget_);
  CheckStop();
  // Other project folders travel as "<folder>.x" as in the runtime's
  // payload, so that their files can be installed too.
  UnpackFolderArchives(w_, {NameOf(gfx), NameOf(snd)}, *budget_);
}

// Runs both steps back to back on a local unpacker. Nothing outside can reach it, so no Stop can
// end it early.
void UnpackSetupPayload(const std::string& exe_file, const std::string& work_folder) {
  SetupPayloadUnpacker unpacker(exe_file, work_folder);
  unpacker.UnpackWizardFiles();
  unpacker.UnpackRest();
}

}  // namespace ambrelet
