#pragma once
// The process-wide picture cache. Every picture file is decoded once,
// kept under the name it was asked for (letter case ignored), counted on
// each use and dropped by a sweep every 60 seconds when seldom used.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Bitmap32.h"

namespace ambrelet {

class IPictureDecoder;
class ITimer;

class KMediaList {
 public:
  static constexpr int kSweepIntervalMs = 60000;

  KMediaList() = default;
  ~KMediaList();
  KMediaList(const KMediaList&) = delete;
  KMediaList& operator=(const KMediaList&) = delete;

  // The decoder reads picture files; the timer (may be null) drives the
  // sweep: it gets the sweep handler, 60000 ms and is enabled. Neither is
  // owned; Configure(nullptr, nullptr) detaches them.
  void Configure(IPictureDecoder* decoder, ITimer* sweep_timer);
  // The project folder; relative names not found in the current folder
  // are looked up below it. A missing trailing '/' is added.
  void SetBaseFolder(const std::string& folder);
  const std::string& BaseFolder() const { return base_folder_; }

  // The cached picture of name, loading it on first use; the placeholder
  // picture when no file can be found or read. Owned by the cache: copy
  // what you keep, a sweep may free it.
  const Bitmap32& LookupPicture(const std::string& name);

  // Lets the cached picture of name hold the pixels of picture instead of
  // its own when both show the same colours (alpha aside: KGraphic derives
  // alpha from the colours alone): a prepared skin and the cache then keep
  // one copy. Does nothing for a name not cached; not a use.
  void ShareColours(const std::string& name, const Bitmap32& picture);

  // The sweep the timer runs: counts above 2 go back to 0, the others'
  // pictures are dropped.
  void Sweep();
  // Drops every picture (exit clean-up, tests).
  void Clear();

  int Count() const { return static_cast<int>(entries_.size()); }
  // -1 when the name is not cached.
  int UseCount(const std::string& name) const;
  bool Contains(const std::string& name) const { return UseCount(name) >= 0; }
  // The file a name resolves to ("" when none): relative to the current
  // folder, else below BaseFolder; backslashes become '/', and letter
  // case is matched per component when the exact path does not exist.
  std::string ResolvePath(const std::string& name) const;

  // 100 x 100, a black question mark on white, drawn by our own code.
  static const Bitmap32& Placeholder();

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<Bitmap32> picture;
    int count = 0;
  };
  int IndexOf(const std::string& name) const;
  void Reindex();

  std::vector<Entry> entries_;
  // Case-folded name -> position in entries_, kept in step with it.
  std::unordered_map<std::string, std::size_t> index_;
  std::string base_folder_;
  IPictureDecoder* decoder_ = nullptr;
  ITimer* timer_ = nullptr;
};

// The one cache of the process.
KMediaList& Media();

}  // namespace ambrelet
