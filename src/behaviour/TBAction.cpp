/*
 * Maps the three action keys to their text fields through one static reader table, which ReadKey
 * hands to ReadKeyWith together with the line and mode.
 */
#include "behaviour/TBAction.h"

#include "base/Text.h"

namespace ambrelet {

std::span<const KeyReader<TBAction>> TBAction::KeyReaders() {
  static const KeyReader<TBAction> readers[] = {
      {"Target", ReadTextKey<&TBAction::Target, TBAction>},
      {"Command", ReadTextKey<&TBAction::Command, TBAction>},
      {"Parameter", ReadTextKey<&TBAction::Parameter, TBAction>},
  };
  return readers;
}

void TBAction::ReadKey(const std::string& line, int mode) { ReadKeyWith(KeyReaders(), *this, line, mode); }

}  // namespace ambrelet
