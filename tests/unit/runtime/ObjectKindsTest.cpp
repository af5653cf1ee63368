// The one description of the object kinds against what the kinds read:
// every key a kind's reader acts on is known to the check pass, and every
// key the check pass knows is read by the kind.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "behaviour/TBAction.h"
#include "behaviour/TBHookAction.h"
#include "project/ObjectKinds.h"
#include "project/ProjectCheck.h"
#include "runtime/AuthorReference.h"
#include "runtime/VisibleKinds.h"

namespace ambrelet {
namespace {

template <class T>
std::set<std::string_view> ReaderKeys() {
  std::set<std::string_view> keys;
  for (const auto& reader : T::KeyReaders()) keys.insert(reader.key);
  return keys;
}

std::set<std::string_view> KeysRead(const KindSpec& spec) {
  if (spec.block == "Action") return ReaderKeys<TBAction>();
  if (spec.block == "Hook") return ReaderKeys<TBHookAction>();
  const TVisibleKind* kind = FindVisibleKind(spec.block);
  if (kind == nullptr) return {};
  const std::vector<std::string_view> keys = kind->read_keys();
  return {keys.begin(), keys.end()};
}

TEST(ObjectKinds, EveryKindReadsExactlyTheKeysItsDescriptionNames) {
  for (const KindSpec& spec : ObjectKinds()) {
    std::set<std::string_view> described;
    for (const KeySpec& key : spec.keys) {
      EXPECT_TRUE(described.insert(key.name).second) << spec.block << " names " << key.name << " twice";
    }
    EXPECT_EQ(KeysRead(spec), described) << spec.block;
  }
}

TEST(ObjectKinds, EveryTopLevelKindIsAVisibleKindAndTheReverse) {
  std::set<std::string_view> top_level;
  for (const KindSpec& spec : ObjectKinds()) {
    if (spec.role != KindRole::Nested) top_level.insert(spec.block);
  }
  std::set<std::string_view> visible;
  for (const TVisibleKind& kind : VisibleKinds()) visible.insert(kind.spec.block);
  EXPECT_EQ(visible, top_level);
}

// What the check pass says follows the description: each described key
// of each kind passes without a warning; a key no kind describes warns.
TEST(ObjectKinds, TheCheckPassKnowsEveryDescribedKey) {
  for (const KindSpec& spec : ObjectKinds()) {
    if (spec.role == KindRole::Nested) continue;
    Lines lines = {"header", "reserved", "Object=" + std::string(spec.block)};
    for (const KeySpec& key : spec.keys) {
      lines.push_back(std::string(key.name) + "=" + (key.type == KeyType::Name ? "X" : ""));
    }
    lines.push_back("Unheard=1");
    lines.push_back("end");
    const ProjectCheckResult result = CheckProjectLines(lines, "");
    std::string all;
    for (const auto& w : result.warnings) all += std::to_string(w.line) + ": " + w.message + "\n";
    ASSERT_EQ(result.warnings.size(), 1u) << spec.block << "\n" << all;
    EXPECT_EQ(result.warnings[0].line, static_cast<int>(lines.size()) - 1) << result.warnings[0].message;
    EXPECT_NE(result.warnings[0].message.find("Unheard"), std::string::npos);
  }
}

// The authors' reference is made from the description: it lists every key
// a kind's reader reads, with a meaning. (Commands cannot go missing from
// it: the dispatch runs them from the tables the reference lists.)
//
// The reference's section of one kind: from its heading to the next.
std::string Section(const std::string& reference, const std::string& kind) {
  const auto start = reference.find("\n### " + kind + "\n");
  if (start == std::string::npos) return {};
  const auto end = reference.find("\n### ", start + 1);
  return reference.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(AuthorReference, ListsEveryKeyEachKindsReaderReads) {
  const std::string reference = AuthorReferenceMarkdown();
  for (const KindSpec& spec : ObjectKinds()) {
    const std::string section = Section(reference, std::string(spec.block));
    ASSERT_FALSE(section.empty()) << "no section for " << spec.block;
    const auto keys = KeysRead(spec);
    EXPECT_GE(keys.size(), 3u) << spec.block << ": its reader names no keys";
    for (const auto& key : keys) {
      EXPECT_NE(section.find("| `" + std::string(key) + "` |"), std::string::npos)
          << "the key " << key << " that the " << spec.block << " reader reads is not in the reference";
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
