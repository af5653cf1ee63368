#pragma once
// A temporary picture folder whose files the fake decoder "decodes" into
// pictures the test made.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fake/FakePlatform.h"
#include "base/Bitmap32.h"
#include "skin/KMediaList.h"

namespace ambrelet::test {

inline Bitmap32 Solid(int w, int h, std::uint32_t argb) {
  Bitmap32 b(w, h);
  b.Clear(argb);
  return b;
}

class PictureFolder {
 public:
  PictureFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "skin-test-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    media.Configure(&decoder, nullptr);
    media.SetBaseFolder(root_);
  }
  ~PictureFolder() {
    media.Clear();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Creates root/relative (with '/' separators) and registers its picture.
  std::string Add(const std::string& relative, const Bitmap32& picture) {
    const std::filesystem::path p = std::filesystem::path(root_) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "picture";
    decoder.pictures[p.string()] = picture;
    return p.string();
  }
  const std::string& Root() const { return root_; }

  fake::FakePictureDecoder decoder;
  KMediaList media;

 private:
  std::string root_;
};

}  // namespace ambrelet::test
