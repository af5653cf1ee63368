/*
 * Checks name lookups on a host loaded from a project of only the header and reserved lines. It
 * covers StateRegistry's Find and Count, FindObject for the main objects, and the exact special
 * names of FindControl.
 */
#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "behaviour/TBState.h"
#include "project/Registry.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"

namespace ambrelet {
namespace {

TEST(NamedRegistry, FirstMatchIgnoringCase) {
  test::LoadedProject p(std::vector<std::string>{"h", "r"});
  TBState first(*p.host), second(*p.host), other(*p.host);
  StateRegistry registry;
  // "MENÜ" differs from "Menü" only in case. Both entries are kept, and Find answers the first.
  registry.Add("Menü", &first);
  registry.Add("MENÜ", &second);
  registry.Add("Start", &other);

  EXPECT_EQ(registry.Find("menü"), &first);
  EXPECT_EQ(registry.Find("MenÜ"), &first);
  EXPECT_EQ(registry.Find("start"), &other);
  // "Menu" lacks the umlaut and "Start " has a trailing blank, so neither matches.
  EXPECT_EQ(registry.Find("Menu"), nullptr);
  EXPECT_EQ(registry.Find("Start "), nullptr);
  EXPECT_EQ(registry.Find(""), nullptr);
  // Entries that differ only by case still count separately.
  EXPECT_EQ(registry.Count(), 3u);
}

TEST(FindObject, MainObjectsByAnyCase) {
  test::LoadedProject p(std::vector<std::string>{"h", "r"});
  EXPECT_EQ(p.host->FindObject("main web"), &p.host->MainWeb());
  EXPECT_EQ(p.host->FindObject("MAIN DIALOG"), static_cast<TBWex*>(&p.host->MainDialog()));
  EXPECT_EQ(p.host->FindObject("Main"), nullptr);
}

TEST(FindControl, SpecialNamesAreCaseSensitive) {
  test::LoadedProject p(std::vector<std::string>{"h", "r"});
  EXPECT_EQ(p.host->FindControl("Main Web"), &p.host->Web());
  EXPECT_EQ(p.host->FindControl("Main Dialog"), &p.host->Window());
  // The registry finds the main web view, which has no control of its own;
  // the special name is compared exactly.
  EXPECT_EQ(p.host->FindControl("main web"), nullptr);
  EXPECT_EQ(p.host->FindControl("main dialog"), nullptr);
}

}  // namespace
}  // namespace ambrelet
