/*
 * Checks the project walker by turning its visitor callbacks into one trace string per case.
 * WalkProject reports top-level blocks to an IProjectVisitor. Recorder implements that visitor and
 * the state and block visitors, and in ObjectBlock, State and StateBlock it walks further itself
 * with WalkObjectBlock and WalkStateBody. While State walks a body, it stores the state's end in
 * state_end_, so StateBlock stops nested blocks there instead of at the end of the file.
 */
#include <gtest/gtest.h>

#include <string>

#include "project/ProjectWalk.h"

namespace ambrelet {
namespace {

// Writes every event of a walk as "<event> <1-based line>", so a case shows
// at a glance which line the walk took for what.
class Recorder : public IProjectVisitor, public IStateVisitor, public IBlockVisitor {
 public:
  // Only a reference is kept, so the lines must outlive the recorder.
  explicit Recorder(const Lines& lines) : lines_(lines) {}

  std::string trace;

  void Picture(std::size_t i) override { Add("picture", i); }
  void GlobalVariable(std::size_t i) override { Add("global", i); }
  // i is passed by reference. The walk leaves it on the block's last line, and the caller goes on
  // from there.
  void ObjectBlock(const KindSpec& kind, std::size_t& i) override {
    Add(std::string(kind.block), i);
    Walk(kind, i, lines_.size());
  }
  void State(std::size_t opening, std::size_t end) override {
    Add("state", opening);
    state_end_ = end;
    // The body starts two lines after the opening, past the state's name line.
    WalkStateBody(lines_, opening + 2, end, *this);
    // Reset so that blocks outside any state run to the end of the file again.
    state_end_ = 0;
    Add("endstate", end);
  }
  void UnknownBlock(std::size_t i) override { Add("unknown", i); }
  void Unclosed(std::size_t opening, std::string_view closing) override {
    Add("unclosed-" + std::string(closing), opening);
  }

  void StateBlock(const KindSpec& kind, std::size_t& i) override {
    Add("state-" + std::string(kind.block), i);
    // 0 means no state is being walked.
    Walk(kind, i, state_end_ ? state_end_ : lines_.size());
  }
  void OtherBlock(std::size_t i) override { Add("other", i); }

  void Key(std::size_t i) override { Add("key", i); }
  void ActionList(std::size_t i) override { Add("list", i); }
  void Action(std::size_t i, bool in_list) override { Add(in_list ? "action" : "press", i); }
  void Scan(std::size_t i) override { Add("scan", i); }
  void ActionKey(std::size_t i) override { Add("akey", i); }
  void PassedOver(std::size_t i, BlockPart part) override {
    Add(part == BlockPart::Behaviour ? "pass-behaviour" : part == BlockPart::ActionList ? "pass-list" : "pass-scans", i);
  }

  std::size_t state_end_ = 0;

 private:
  void Walk(const KindSpec& kind, std::size_t& i, std::size_t limit) {
    // closed is false when the limit came before the closing line. i then stands at the limit, so
    // "open" shows one past the last line walked.
    const bool closed = WalkObjectBlock(lines_, i, limit, kind, *this);
    Add(closed ? "end" : "open", i);
  }
  void Add(const std::string& event, std::size_t i) {
    if (!trace.empty()) trace += ' ';
    // Indices are 0-based; the trace shows 1-based lines.
    trace += event + ' ' + std::to_string(i + 1);
  }

  const Lines& lines_;
};

TEST(ProjectWalk, ReportsWhatEachLineIsFor) {
  struct Case {
    const char* what;
    Lines lines;  // after the header and the reserved line (lines 1 and 2)
    const char* trace;
  };
  // In the first case "Object=Buton" is misspelled, and "Object=Action" may not stand at the top.
  // Both are reported as unknown, at the line where they end.
  const Case cases[] = {
      {"pictures, globals, an unknown and a nested kind at the top",
       {"Object=Bitmaps", "a.bmp", "end", "Object=GlobalVars", "x=1", "end", "Object=Buton", "Top=1",
        "end", "Object=Action", "end"},
       "picture 4 global 7 unknown 9 unknown 12"},
      {"a button: keys, its press action, a behaviour with a list",
       {"Object=Button", "Name=B", "Object=Action", "Command=Back", "end", "Object=Behaviour",
        "stray", "ActionList=Go", "Object=ActionList", "Object=Action", "Target=Main Web", "end",
        "junk", "end", "end", "end"},
       "Button 3 key 4 press 5 akey 6 pass-behaviour 9 list 10 action 12 akey 13 pass-list 15 end 18"},
      {"a web view's scans; a list whose own opening line is \"end\"",
       {"Object=Web", "Object=Hooks", "Hook=x", "Object=Hook", "Command=Go", "end", "other", "end",
        "Object=Behaviour", "ActionList=L", "end", "Object=Action", "end", "end", "end", "end"},
       "Web 3 scan 5 akey 7 pass-scans 9 list 12 action 14 end 18"},
      {"a label does not read scans: their lines are its keys and their end is its end",
       {"Object=Label", "Object=Hooks", "Hook=x", "end", "Top=1", "end"},
       "Label 3 key 4 key 5 end 6"},
      {"a block without its end",
       {"Object=Panel", "Name=P", "Object=Behaviour", "ActionList=L", "Object=ActionList"},
       "Panel 3 key 4 list 6 open 8"},
      {"a state: named blocks, a block of no kind, its end",
       {"Object=State", "Small", "Object=Button", "Back", "Top=1", "end", "Object=Bitmaps", "end",
        "Object=MainDialog", "Width=10", "end", "endState"},
       "state 3 state-Button 5 key 6 key 7 end 8 other 9 state-MainDialog 11 key 12 end 13 endstate 14"},
      {"a state without endState", {"Object=State", "Small", "Top=1"},
       "state 3 endstate 6 unclosed-endState 3"},
      {"a state without its name", {"Object=State"}, "unclosed-endState 3"},
      {"pictures without their end", {"Object=Bitmaps", "a.bmp"}, "picture 4 unclosed-end 3"},
  };
  for (const auto& c : cases) {
    Lines lines = {"Vellumkite=V3.0", ""};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    Recorder recorder(lines);
    std::size_t index = 0;
    // The walk starts at index 0; the header and reserved line produce no events.
    WalkProject(lines, recorder, index);
    EXPECT_EQ(recorder.trace, c.trace) << c.what;
  }
}

// A state's blocks end at the state's end, not at the end of the file.
TEST(ProjectWalk, StateBlocksStopAtTheStateEnd) {
  const Lines lines = {"Object=Label", "Caption", "Top=1", "Object=Label", "Other", "end"};
  Recorder recorder(lines);
  // Set by hand, as State would, so the first Label stops at index 3 without an "end".
  recorder.state_end_ = 3;
  WalkStateBody(lines, 0, 3, recorder);
  EXPECT_EQ(recorder.trace, "state-Label 1 key 2 key 3 open 4");
}

}  // namespace
}  // namespace ambrelet
