#include "platform/ShutdownBlock.h"

namespace vel {

// A session manager waits for the answer as long as it takes: the question comes first,
// and No writes nothing.
bool SessionEndWritesFirst() {
    return false;
}

ShutdownBlock::ShutdownBlock(std::uintptr_t window, const std::string&) : window_(window) {}

ShutdownBlock::~ShutdownBlock() = default;

std::string ShutdownBlockReasonOf(std::uintptr_t) {
    return {};
}

}  // namespace vel
