#pragma once
// Every warning "ambrelet check" gives has a stable code (the JSON output
// carries it, so editors and scripts can match on it while the wording of
// the message changes). This table is the list of them: a check that adds
// a warning adds its row here, and a test fails on a code not listed.

#include <span>
#include <string_view>

namespace ambrelet {

struct CheckCode {
  std::string_view code;
  std::string_view meaning;  // one line for authors (docs/cli-check.md)
};

std::span<const CheckCode> CheckCodes();
bool IsCheckCode(std::string_view code);

}  // namespace ambrelet
