#pragma once
// Hosts built on the fake platform from a fixture folder or from a small
// project text, with the skin pictures registered by size.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "runtime/TQXBuilder.h"
#include "base/Bitmap32.h"
#include "skin/KMediaList.h"
#include "support/TempFolder.h"

namespace ambrelet::runtime_test {

inline std::string FixtureFolder(const std::string& name) {
  return std::string(AMBRELET_FIXTURES) + "/runtime/" + name + "/";
}

using testsupport::TempFolder;

// The project file: header, reserved line, then body lines ("\n"
// separated), written with CR LF.
inline std::string ProjectText(const std::string& body) {
  std::string text = "Vellumkite=V3.0\r\nreserved\r\n";
  std::istringstream in(body);
  std::string line;
  while (std::getline(in, line)) text += line + "\r\n";
  return text;
}

// An opaque picture of one colour (0xAARRGGBB).
inline Bitmap32 Picture(int width, int height, std::uint32_t argb = 0xFF336699u) {
  Bitmap32 picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, argb);
  return picture;
}

// The sizes the tour fixture's pictures are registered with.
inline constexpr int kSkinW = 400, kSkinH = 300;
inline constexpr int kPanelW = 60, kPanelH = 200;
inline constexpr int kMenuW = 40, kMenuH = 30;
inline constexpr int kButtonW = 24, kButtonH = 16;

// A platform, a project folder and the hosts built from it.
class HostFixture {
 public:
  explicit HostFixture(std::string base_folder) : base_(std::move(base_folder)) {
    Media().Clear();
    Media().SetBaseFolder(base_);
  }

  // Registers the pixels the fake decoder answers for a project picture
  // name (the file must exist, as the cache looks for it first).
  void AddPicture(const std::string& name, const Bitmap32& picture) {
    const std::string path = Media().ResolvePath(name);
    ASSERT_FALSE(path.empty()) << name << " is not a file below " << base_;
    platform->decoder.pictures[path] = picture;
  }

  void AddTourPictures() {
    AddPicture("Graphics\\skin.bmp", Picture(kSkinW, kSkinH));
    // The panel pictures carry the key colour (magenta) in their first
    // column.
    Bitmap32 panel = Picture(kPanelW, kPanelH);
    Bitmap32 menu = Picture(kMenuW, kMenuH);
    for (int y = 0; y < kPanelH; ++y) panel.SetPixel(0, y, 0xFFFF00FFu);
    for (int y = 0; y < kMenuH; ++y) menu.SetPixel(0, y, 0xFFFF00FFu);
    AddPicture("Graphics\\panel.bmp", panel);
    AddPicture("Graphics\\menu.bmp", menu);
    AddPicture("Graphics\\button.bmp", Picture(kButtonW, kButtonH));
  }

  TQXBuilder& Create(const std::string& program = "My.Tour.exe",
                     std::vector<std::string> args = {}) {
    HostOptions options;
    options.program_path = "/opt/tour/" + program;
    options.args = std::move(args);
    options.base_folder = base_;
    options.first_host = true;
    host = std::make_unique<TQXBuilder>(*platform, options);
    return *host;
  }

  // The fake window behind the host (the first window created for it).
  fake::FakeWindow& HostWindow() const { return static_cast<fake::FakeWindow&>(host->Window()); }
  fake::FakeBrowser& MainBrowser() const { return static_cast<fake::FakeBrowser&>(host->Web()); }

  std::unique_ptr<fake::FakePlatform> platform = std::make_unique<fake::FakePlatform>();
  std::unique_ptr<TQXBuilder> host;

 private:
  std::string base_;
};

// A project written from a text into a private folder.
class TextProject {
 public:
  explicit TextProject(const std::string& body) { folder.Write("Config.WEX", ProjectText(body)); }
  TempFolder folder;
};

template <class T>
T& Object(const TQXBuilder& host, const std::string& name) {
  auto* object = dynamic_cast<T*>(host.FindObject(name));
  if (object == nullptr) throw std::runtime_error("no object " + name + " of that kind");
  return *object;
}

}  // namespace ambrelet::runtime_test
