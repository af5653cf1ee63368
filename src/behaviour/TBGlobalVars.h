#pragma once
// The global variables: fixed name=value lines, kept unchanged in file order.

#include <optional>
#include <string>

#include "project/TBWex.h"

namespace ambrelet {

class TBGlobalVars : public TBWex {
 public:
  using TBWex::TBWex;

  // Keeps each line unchanged, whatever it holds.
  void ReadKey(const std::string& line, int mode) override;

  // The value after the first "=" of the first line whose key is exactly
  // name (case-sensitive); nullopt when no line has that key.
  std::optional<std::string> FindVar(const std::string& name) const;

  const Lines& GetLines() const { return Lines_; }

 private:
  Lines Lines_;
};

}  // namespace ambrelet
