/*
 * Keeps decoded pictures as owned entries in a vector, with a case-folded name index holding their
 * positions, so the index must be rebuilt whenever entries move. LookupPicture resolves a name to
 * a file, decodes it with the configured decoder or falls back to a drawn placeholder, and counts
 * each use. The timer-driven Sweep drops entries used too seldom since the last sweep. Configure
 * should come before the first load: without a decoder, every new name caches the placeholder.
 */
#include "skin/KMediaList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/ports/Services.h"
#include "base/Text.h"
#include "base/FileLookup.h"

namespace ambrelet {

namespace {

Bitmap32 MakePlaceholder() {
  Bitmap32 p(100, 100);
  p.Clear(0xFFFFFFFF);
  constexpr std::uint32_t kInk = 0xFF000000;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      // The ring is centred at (50, 35) with radii 12 to 22, and the dot at (50, 80) with radius
      // 6.
      const int dx = x - 50, dy = y - 35;
      const int d2 = dx * dx + dy * dy;
      // The hook: a ring open in its lower-left quarter.
      const bool ring = d2 <= 22 * 22 && d2 >= 12 * 12 && !(dx < 0 && dy > 0);
      // The stem below the hook and the dot.
      const bool stem = x >= 45 && x < 55 && y >= 50 && y < 68;
      const int ex = x - 50, ey = y - 80;
      const bool dot = ex * ex + ey * ey <= 6 * 6;
      if (ring || stem || dot) p.SetPixel(x, y, kInk);
    }
  }
  return p;
}

}  // namespace

KMediaList::~KMediaList() {
  // Removes the handler so the timer no longer calls Sweep on a destroyed cache.
  if (timer_) timer_->SetHandler(nullptr);
}

void KMediaList::Configure(IPictureDecoder* decoder, ITimer* sweep_timer) {
  decoder_ = decoder;
  // A replaced timer loses its handler. Passing the same timer again keeps it and only sets it up
  // anew.
  if (timer_ && timer_ != sweep_timer) timer_->SetHandler(nullptr);
  timer_ = sweep_timer;
  if (timer_) {
    timer_->SetHandler([this] { Sweep(); });
    timer_->SetInterval(kSweepIntervalMs);
    timer_->SetEnabled(true);
  }
}

void KMediaList::SetBaseFolder(const std::string& folder) {
  base_folder_ = folder;
  // Either separator counts as trailing: "proj\" stays as it is, while "proj" becomes "proj/".
  if (!base_folder_.empty() && base_folder_.back() != '/' && base_folder_.back() != '\\')
    base_folder_ += '/';
}

int KMediaList::IndexOf(const std::string& name) const {
  // The key is folded with LowerName, so "A.bmp" and "a.bmp" find one entry.
  const auto it = index_.find(LowerName(name));
  return it == index_.end() ? -1 : static_cast<int>(it->second);
}

void KMediaList::Reindex() {
  index_.clear();
  // Positions are rebuilt from scratch, which is needed after Sweep shifts survivors down.
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(LowerName(entries_[i].name), i);
}

int KMediaList::UseCount(const std::string& name) const {
  const int i = IndexOf(name);
  return i < 0 ? -1 : entries_[static_cast<std::size_t>(i)].count;
}

std::string KMediaList::ResolvePath(const std::string& name) const {
  if (name.empty()) return {};
  // The name as given, relative to the current folder, wins over the base folder.
  if (auto found = FindFile(name)) return *found;
  // Absolute names are never tried below the base folder.
  if (!base_folder_.empty() && !IsAbsolutePath(name)) {
    if (auto found = FindFile(base_folder_ + name)) return *found;
  }
  return {};
}

const Bitmap32& KMediaList::LookupPicture(const std::string& name) {
  const int i = IndexOf(name);
  if (i >= 0) {
    Entry& e = entries_[static_cast<std::size_t>(i)];
    // Each hit raises the count that Sweep reads. A first load starts at 0, so a picture needs
    // three more lookups before the next sweep to survive it.
    ++e.count;
    return *e.picture;
  }
  auto picture = std::make_unique<Bitmap32>();
  bool loaded = false;
  const std::string path = ResolvePath(name);
  if (!path.empty() && decoder_) {
    Bitmap32 decoded;
    // A decoder failure or an empty result counts as not loaded.
    loaded = decoder_->Decode(path, decoded) && !decoded.Empty();
    if (loaded) *picture = decoded;
  }
  // A failed name still gets an entry, so later lookups return the placeholder without decoding
  // again until a sweep drops it.
  if (!loaded) *picture = Placeholder();
  entries_.push_back({name, std::move(picture), 0});
  index_.emplace(LowerName(name), entries_.size() - 1);
  return *entries_.back().picture;
}

void KMediaList::ShareColours(const std::string& name, const Bitmap32& picture) {
  const int i = IndexOf(name);
  if (i < 0) return;
  Bitmap32& cached = *entries_[static_cast<std::size_t>(i)].picture;
  const std::uint32_t* a = std::as_const(cached).Bits();
  const std::uint32_t* b = picture.Bits();
  // Nothing is done when both already use the same storage, when the cached picture is empty, or
  // when the sizes differ.
  if (a == b || cached.Empty() || cached.Width() != picture.Width() || cached.Height() != picture.Height())
    return;
  const std::size_t n = static_cast<std::size_t>(picture.Width()) * picture.Height();
  for (std::size_t k = 0; k < n; ++k)
    if (((a[k] ^ b[k]) & 0x00FFFFFFu) != 0) return;
  cached.SharePixels(picture);
}

void KMediaList::Sweep() {
  // One pass keeping the order of the survivors, then the index anew.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Entries with 0 to 2 uses are dropped. For example, counts {5, 1, 3} keep the first and
    // third, and both are reset to 0.
    if (entries_[i].count <= 2) continue;
    entries_[i].count = 0;
    // Survivors move down in order; the moved-from slots past kept are erased next.
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
  // Positions have shifted, so the index is rebuilt.
  Reindex();
}

void KMediaList::Clear() {
  entries_.clear();
  index_.clear();
}

const Bitmap32& KMediaList::Placeholder() {
  // Drawn once, on the first call, and shared by every cache.
  static const Bitmap32 picture = MakePlaceholder();
  return picture;
}

KMediaList& Media() {
  // A function-local static, created on first use.
  static KMediaList media;
  return media;
}

}  // namespace ambrelet
