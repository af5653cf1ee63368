#pragma once
// docs/authoring/reference.md, made from the kinds' description table and
// the built-in command tables ("ambrelet reference" writes it; a build step
// and a test keep the committed copy equal to it).

#include <string>

namespace ambrelet {

std::string AuthorReferenceMarkdown();

}  // namespace ambrelet
