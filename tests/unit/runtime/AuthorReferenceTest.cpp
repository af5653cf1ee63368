// The authors' reference is made from the kinds' table; these tests fail
// when a key a kind's reader knows is missing from it. (Commands cannot go
// missing: the dispatch runs them from the same tables the reference lists.)

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "project/ObjectKinds.h"
#include "runtime/AuthorReference.h"

namespace ambrelet {
namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(AMBRELET_SOURCE_DIR) + "/src/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The reference's section of one kind: from its heading to the next.
std::string Section(const std::string& reference, const std::string& kind) {
  const auto start = reference.find("\n### " + kind + "\n");
  if (start == std::string::npos) return {};
  const auto end = reference.find("\n### ", start + 1);
  return reference.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The keys a reader compares against: every `key == "X"` in its source.
std::set<std::string> KeysReadIn(const std::string& source) {
  std::set<std::string> keys;
  static const std::regex pattern(R"re(key == "([A-Za-z]+)")re");
  for (std::sregex_iterator it(source.begin(), source.end(), pattern), end; it != end; ++it) {
    keys.insert((*it)[1]);
  }
  return keys;
}

TEST(AuthorReference, ListsEveryKeyEachKindsReaderReads) {
  const std::string reference = AuthorReferenceMarkdown();
  const std::pair<const char*, std::vector<const char*>> readers[] = {
      {"MainDialog", {"runtime/TBMainDialog.cpp"}}, {"Web", {"runtime/TBMainWeb.cpp"}},
      {"Toolweb", {"runtime/TBToolWeb.cpp"}},       {"Panel", {"runtime/TBPanel.cpp"}},
      {"Label", {"runtime/TBLabel.cpp"}},           {"Button", {"runtime/TBButton.cpp"}},
      {"Edit", {"runtime/TBEdit.cpp"}},             {"Action", {"behaviour/TBAction.cpp"}},
      {"Hook", {"behaviour/TBAction.cpp", "behaviour/TBHookAction.cpp"}},
  };
  for (const auto& [kind, files] : readers) {
    const std::string section = Section(reference, kind);
    ASSERT_FALSE(section.empty()) << "no section for " << kind;
    std::set<std::string> keys;
    for (const char* file : files) {
      const auto found = KeysReadIn(ReadSource(file));
      keys.insert(found.begin(), found.end());
    }
    EXPECT_GE(keys.size(), 3u) << kind << ": the reader's keys were not found in its source";
    for (const auto& key : keys) {
      EXPECT_NE(section.find("| `" + key + "` |"), std::string::npos)
          << "the key " << key << " that the " << kind << " reader reads is not in the reference";
    }
  }
}

TEST(AuthorReference, EveryKeyOfTheTableHasARowAndAMeaning) {
  const std::string reference = AuthorReferenceMarkdown();
  for (const KindSpec& kind : ObjectKinds()) {
    EXPECT_FALSE(kind.summary.empty()) << kind.block;
    const std::string section = Section(reference, std::string(kind.block));
    for (const KeySpec& key : kind.keys) {
      EXPECT_FALSE(key.meaning.empty()) << kind.block << "." << key.name << " has no meaning for authors";
      EXPECT_NE(section.find("| `" + std::string(key.name) + "` | "), std::string::npos)
          << kind.block << "." << key.name << " has no row";
    }
  }
}

}  // namespace
}  // namespace ambrelet
