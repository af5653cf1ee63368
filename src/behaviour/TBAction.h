#pragma once
// An action: a target, a command and a parameter, carried out by Execute.
// Buttons, list elements and scans are all actions.

#include <span>
#include <string>

#include "project/KeyReader.h"
#include "project/TBWex.h"

namespace ambrelet {

class TBAction : public TBWex {
 public:
  using TBWex::TBWex;

  // "Target", "Command" and "Parameter" store their value (everything after
  // the first "="); a later line replaces an earlier one; other keys are
  // ignored.
  void ReadKey(const std::string& line, int mode) override;
  // One reader per key of the Action description.
  static std::span<const KeyReader<TBAction>> KeyReaders();

  std::string Target;
  std::string Command;
  std::string Parameter;
};

}  // namespace ambrelet
