#pragma once
// A named, ordered list of actions with its own parameter stack, so a list
// that starts another list, or itself, sees its own parameter again once
// the inner run is over.

#include <string>
#include <vector>

#include "project/TBWex.h"

namespace ambrelet {

class TBListAction;

class TBActionList : public TBWex {
 public:
  // How deep runs of lists may nest (a list that starts itself, directly or
  // through other lists). A run that would go deeper is dropped silently.
  static constexpr int kMaxNesting = 64;
  // How many runs of lists one chain (everything an event starts, nested
  // runs included) may make in all. Past it the chain ends: nothing more
  // of it runs, and the trace says so once.
  static constexpr int kMaxChainRuns = 10000;

  using TBWex::TBWex;

  // Runs every element in order with its own parameter on top of the
  // stack; a failing element does not stop the run.
  void Run(const std::string& parameter);
  // Piece index (from 0) of the current parameter, cut at ","; empty when
  // there is no such piece or no run is under way.
  std::string ParamPiece(int index) const;

  TBListAction& AddAction();

  const std::vector<TBListAction*>& Actions() const { return Actions_; }
  const std::vector<std::string>& ParamStack() const { return ParamStack_; }
  // Runs of all lists under way now (for the nesting bound).
  static int RunDepth();
  // Runs of lists in the latest chain, counted up to kMaxChainRuns + 1.
  static int ChainRuns();

 private:
  std::vector<TBListAction*> Actions_;  // owned by the host window
  std::vector<std::string> ParamStack_;
};

// Splits a list parameter into its pieces: cut at every ","; blanks stay;
// an empty text has none; a trailing "," adds no empty piece; the rest
// after each "," is cut to at most 1000 characters.
std::vector<std::string> SplitParamPieces(const std::string& text);

}  // namespace ambrelet
