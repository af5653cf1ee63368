#pragma once
// Collects visible controls with their ZOrder numbers and restacks them.

namespace ambrelet {

class TZOrderer {
 public:
};

}  // namespace ambrelet
