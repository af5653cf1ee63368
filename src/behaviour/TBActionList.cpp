#include "behaviour/TBActionList.h"

#include "base/Trace.h"
#include "behaviour/CommandExecutor.h"
#include "behaviour/TBListAction.h"
#include "project/TObjectHost.h"

namespace ambrelet {

namespace {
// All hosts share the one user-interface thread, so one counter bounds
// every chain of nested runs, also one that passes through another host.
int g_run_depth = 0;
// Runs in the chain under way, and whether it has been stopped.
int g_chain_runs = 0;
bool g_chain_stopped = false;
constexpr std::size_t kMaxRest = 1000;
}  // namespace

int TBActionList::RunDepth() { return g_run_depth; }
int TBActionList::ChainRuns() { return g_chain_runs; }

TBListAction& TBActionList::AddAction() {
  auto& action = Owner().CreateObject<TBListAction>(*this);
  Actions_.push_back(&action);
  return action;
}

void TBActionList::Run(const std::string& parameter) {
  // A chain starts with the outermost run: a click, a scan, a page's call.
  if (g_run_depth == 0) {
    g_chain_runs = 0;
    g_chain_stopped = false;
  }
  if (g_chain_stopped || g_run_depth >= kMaxNesting) return;
  if (++g_chain_runs > kMaxChainRuns) {
    // A list that starts itself more than once would run 2^64 times under
    // the depth bound alone: the whole chain ends here, and the window
    // goes on with the next event.
    g_chain_stopped = true;
    if (trace::Tracing()) {
      trace::Write("stopped", "action list \"" + Name() + "\": " + std::to_string(kMaxChainRuns) +
                                  " runs of lists in one chain; the rest of the chain is dropped");
    }
    return;
  }
  struct Depth {
    Depth() { ++g_run_depth; }
    ~Depth() { --g_run_depth; }
  } depth;
  ParamStack_.push_back(parameter);
  struct Pop {
    std::vector<std::string>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{ParamStack_};
  for (TBListAction* action : Actions_) {
    if (g_chain_stopped) break;
    Execute(*action);
  }
}

std::vector<std::string> SplitParamPieces(const std::string& text) {
  std::vector<std::string> pieces;
  std::string rest = text;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    if (comma == std::string::npos) {
      pieces.push_back(rest);
      break;
    }
    pieces.push_back(rest.substr(0, comma));
    rest = rest.substr(comma + 1, kMaxRest);
  }
  return pieces;
}

std::string TBActionList::ParamPiece(int index) const {
  if (ParamStack_.empty() || index < 0) return {};
  const auto pieces = SplitParamPieces(ParamStack_.back());
  if (static_cast<std::size_t>(index) < pieces.size()) return pieces[static_cast<std::size_t>(index)];
  return {};
}

}  // namespace ambrelet
