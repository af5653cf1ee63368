// Action lists: reading, parameter pieces, runs with their own parameter
// stacks, and the bound on lists that start themselves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "base/Trace.h"
#include "behaviour/CommandExecutor.h"
#include "behaviour/TBActionList.h"
#include "behaviour/TBBehaviour.h"
#include "behaviour/TBListAction.h"
#include "runtime/TBButton.h"
#include "runtime/TBLabel.h"

namespace ambrelet {
namespace {

TEST(ParamPieces, CutAtCommasKeepingBlanks) {
  const std::string long_tail(1500, 'y');
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a"}},
      {"a,,", {"a", ""}},
      {",a", {"", "a"}},
      {"", {}},
      {" a , b ", {" a ", " b "}},
      {"red,,blue", {"red", "", "blue"}},
      // What follows a comma is cut to 1000 characters.
      {"a," + long_tail, {"a", std::string(1000, 'y')}},
      {"a," + std::string(999, 'y') + ",z", {"a", std::string(999, 'y')}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitParamPieces(c.text), c.pieces) << c.text.substr(0, 20);
}

const char kProject[] = R"(Object=Button
Name=Runner
Object=Action
Target=Runner
Command=Open Help
Parameter=help,index
end
Object=Behaviour
ActionList=Open Help
(list header, not read)
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=<_param0_>/<_param1_>.htm|<_param2_>|
end
Ignored=line
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=<_paramx_>
end
Object=Action
Target=Main Web
Command=Back
Parameter=<_paramx_>
end
Object=Action
Target=Nobody
Command=Back
end
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=after <_param0_>
end
end
ActionList=Twice
Object=List
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=first
end
end
ActionList=TWICE
Object=List
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=second
end
end
ActionList=Loop
Object=List
Object=Action
Target=Runner
Command=Loop
Parameter=deeper
end
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=<_param0_>
end
end
ActionList=Empty
Object=List
end
ActionList=Doubling
Object=List
Object=Action
Target=Runner
Command=Doubling
end
Object=Action
Target=Runner
Command=Doubling
end
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=leaf
end
end
end
end
Object=Label
Name=Note
Object=Behaviour
ActionList=Recall
Object=List
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=<_param0_>
end
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=after <_param0_>
end
end
end
end
Object=Web
Object=Hooks
Hook=again
Object=Hook
Source=URL
Cancel=1
Target=Note
Command=Recall
Parameter=inner
end
end
end)";

class ActionListTest : public testing::HostTest {
 protected:
  void SetUp() override { Load(kProject); }
  std::vector<std::string> Navigations() {
    std::vector<std::string> out;
    for (const auto& op : Web().ops) out.push_back(op);
    return out;
  }
};

TEST_F(ActionListTest, ReadsListsAndTheirElements) {
  auto& behaviour = Object<TBButton>("Runner").Behaviour();
  ASSERT_EQ(behaviour.Lists().size(), 6u);
  EXPECT_EQ(behaviour.Lists()[0].first, "Open Help");
  TBActionList* help = behaviour.FindList("open help");
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(help->Actions().size(), 5u);
  EXPECT_EQ(help->Actions()[0]->Parameter, "<_param0_>/<_param1_>.htm|<_param2_>|");
  EXPECT_EQ(&help->Actions()[0]->OwnerList(), help);
  EXPECT_EQ(behaviour.FindList("Nothing"), nullptr);
  EXPECT_EQ(behaviour.FindList("Empty")->Actions().size(), 0u);
}

TEST_F(ActionListTest, ButtonRunsItsOwnListAndBadElementsAreSkipped) {
  // The button has no built-in commands; its press action starts its list.
  Execute(Object<TBButton>("Runner").PressAction());
  // The navigation with <_paramx_> and the element aimed at no object are
  // abandoned; "Back" never expands its parameter, so it runs. The run
  // goes on and its stack is empty afterwards.
  EXPECT_EQ(Navigations(),
            (std::vector<std::string>{"Navigate help/index.htm||", "Back", "Navigate after help"}));
  auto* list = Object<TBButton>("Runner").Behaviour().FindList("Open Help");
  EXPECT_TRUE(list->ParamStack().empty());
  EXPECT_EQ(list->ParamPiece(0), "");
}

TEST_F(ActionListTest, TheFirstOfTwoListsWithOneNameRuns) {
  Execute(Action("Runner", "twice"));
  EXPECT_EQ(Navigations(), std::vector<std::string>{"Navigate first"});
}

TEST_F(ActionListTest, AListRestartedThroughAScanSeesItsOwnParameterAgain) {
  // Recall navigates to its parameter; the scan on "again" cancels that
  // navigation and runs Recall once more with "inner" before the outer
  // run goes on.
  Execute(Action("Note", "Recall", "again"));
  EXPECT_EQ(Navigations(), (std::vector<std::string>{"Navigate again", "Navigate inner",
                                                     "Navigate after inner", "Navigate after again"}));
  EXPECT_EQ(Web().LocationURL(), "after again");
}

TEST_F(ActionListTest, ASelfStartingListStopsAtTheNestingBound) {
  Execute(Action("Runner", "Loop", "top"));
  const auto ops = Navigations();
  ASSERT_EQ(ops.size(), static_cast<std::size_t>(TBActionList::kMaxNesting));
  for (std::size_t i = 0; i + 1 < ops.size(); ++i) EXPECT_EQ(ops[i], "Navigate deeper") << i;
  EXPECT_EQ(ops.back(), "Navigate top");
  EXPECT_EQ(TBActionList::RunDepth(), 0);
  EXPECT_TRUE(Object<TBButton>("Runner").Behaviour().FindList("Loop")->ParamStack().empty());

  // The bound is per chain, not for the program: a new run works again.
  Execute(Action("Runner", "Twice"));
  EXPECT_EQ(Web().ops.back(), "Navigate first");
}

TEST_F(ActionListTest, AListThatStartsItselfTwiceEndsAfterTheChainsBudget) {
  // Under the depth bound alone this chain would make 2^64 runs. A hang
  // ends the test process instead of blocking the suite.
  alarm(120);
  trace::Enable(true);
  ::testing::internal::CaptureStderr();
  Execute(Action("Runner", "Doubling"));
  const std::string trace_text = ::testing::internal::GetCapturedStderr();
  trace::Enable(false);
  alarm(0);
  EXPECT_EQ(TBActionList::ChainRuns(), TBActionList::kMaxChainRuns + 1);
  EXPECT_EQ(TBActionList::RunDepth(), 0);
  EXPECT_TRUE(Object<TBButton>("Runner").Behaviour().FindList("Doubling")->ParamStack().empty());
  // Nothing of the chain runs once it is stopped: the leaves reached
  // before the stop navigated, at most one per run.
  const auto navigations = Navigations().size();
  EXPECT_GT(navigations, 0u);
  EXPECT_LT(navigations, static_cast<std::size_t>(TBActionList::kMaxChainRuns));
  // One line says why it stopped.
  const std::string stop = "trace: stopped: action list \"Doubling\": 10000 runs of lists in one chain";
  const auto at = trace_text.find(stop);
  EXPECT_NE(at, std::string::npos) << trace_text.substr(0, 300);
  EXPECT_EQ(trace_text.find("trace: stopped:", at + 1), std::string::npos);

  // The next event starts a chain of its own.
  Execute(Action("Runner", "Twice"));
  EXPECT_EQ(Web().ops.back(), "Navigate first");
}

}  // namespace
}  // namespace ambrelet
