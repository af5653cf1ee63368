// Origins and file paths read from web addresses: the ground the script
// bridge's trust decision stands on.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/WebAddress.h"

namespace ambrelet {
namespace {

TEST(OriginOf, SchemeHostAndPortOnly) {
  struct Case {
    std::string url;
    std::optional<std::string> origin;
  };
  const std::vector<Case> cases = {
      {"https://App.Example.com/a/b?c#d", "https://app.example.com:443"},
      {"http://app.example.com", "http://app.example.com:80"},
      {"HTTP://app.example.com:80/", "http://app.example.com:80"},
      {"https://app.example.com:8443", "https://app.example.com:8443"},
      {"https://user:pw@app.example.com/", "https://app.example.com:443"},
      {"https://app.example.com@evil.example/", "https://evil.example:443"},
      {"http://[::1]:8080/x", "http://[::1]:8080"},
      {"http://127.0.0.1:0/", std::nullopt},
      {"http://127.0.0.1:65536/", std::nullopt},
      {"http://host:8x/", std::nullopt},
      {"http:///path", std::nullopt},
      {"http:app.example.com", std::nullopt},
      {"file:///etc/hosts", std::nullopt},
      {"about:blank", std::nullopt},
      {"data:text/html,x", std::nullopt},
      {"blob:https://app.example.com/1", std::nullopt},
      {"app.example.com", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OriginOf(c.url), c.origin) << c.url;
}

TEST(FilePathOf, DecodedAndResolved) {
  struct Case {
    std::string url;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases = {
      {"file:///app/pages/index.htm", "/app/pages/index.htm"},
      {"file://localhost/app/a%20b.htm?x#y", "/app/a b.htm"},
      {"file:///app/pages/../../etc/passwd", "/etc/passwd"},
      {"file:///app/./pages//x.htm", "/app/pages/x.htm"},
      {"file://server/app/x.htm", std::nullopt},
      {"file:///app/%00x", std::nullopt},
      {"file:///app/%zz", std::nullopt},
      {"https://app.example.com/x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FilePathOf(c.url), c.path) << c.url;
}

TEST(LocalFileAddress, AFolderWithHashQueryOrPercentStillNamesItsFile) {
  // "file://<_currentdir_>/pages/index.htm" joins the folder's path as it
  // stands; the folder may hold '#', '?' or "%XX".
  const std::set<std::string> files = {"/tmp/a#b/pages/index.htm", "/tmp/what?/pages/index.htm",
                                       "/tmp/100%41/pages/index.htm", "/home/u/tour/pages/index.htm",
                                       "/tmp/x y/pages/p.htm", "/tmp/#?%/pages/index.htm"};
  const auto exists = [&](const std::string& path) { return files.count(path) != 0; };
  struct Case {
    std::string written, address;
  };
  const Case cases[] = {
      {"file:///tmp/a#b/pages/index.htm", "file:///tmp/a%23b/pages/index.htm"},
      {"file:///tmp/what?/pages/index.htm", "file:///tmp/what%3F/pages/index.htm"},
      {"file:///tmp/100%41/pages/index.htm", "file:///tmp/100%2541/pages/index.htm"},
      {"file:///tmp/#?%/pages/index.htm#top", "file:///tmp/%23%3F%25/pages/index.htm#top"},
      {"file://localhost/tmp/a#b/pages/index.htm", "file:///tmp/a%23b/pages/index.htm"},
      // After the file, '#' and '?' stay the address's own.
      {"file:///tmp/a#b/pages/index.htm#part", "file:///tmp/a%23b/pages/index.htm#part"},
      {"file:///tmp/a#b/pages/index.htm?q=1#part", "file:///tmp/a%23b/pages/index.htm?q=1#part"},
      {"file:///home/u/tour/pages/index.htm#top", "file:///home/u/tour/pages/index.htm#top"},
      {"file:///tmp/x y/pages/p.htm", "file:///tmp/x%20y/pages/p.htm"},
      // Already encoded, or naming no file: unchanged.
      {"file:///tmp/x%20y/pages/p.htm", "file:///tmp/x%20y/pages/p.htm"},
      {"file:///tmp/missing#b/index.htm", "file:///tmp/missing#b/index.htm"},
      {"http://example.com/a#b", "http://example.com/a#b"},
      {"file://otherhost/tmp/a#b/pages/index.htm", "file://otherhost/tmp/a#b/pages/index.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalFileAddress(c.written, exists), c.address) << c.written;
  // What the trust decision reads back is the file itself.
  for (const std::string& file : files) {
    EXPECT_EQ(FilePathOf(LocalFileAddress("file://" + file, exists)), file) << file;
  }
}

TEST(SplitOrigins, BlanksAndCommas) {
  EXPECT_EQ(SplitOrigins(" https://a, https://b\thttps://c ,,"),
            (std::vector<std::string>{"https://a", "https://b", "https://c"}));
  EXPECT_TRUE(SplitOrigins("  ").empty());
}

}  // namespace
}  // namespace ambrelet
