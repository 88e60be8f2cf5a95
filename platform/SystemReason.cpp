/*
 * Words the "too large" message that both platforms' error tables use.
 */
#include "platform/SystemReason.h"

namespace vel {

std::string LargerThanReason(const std::string& what) {
    return "The file is larger than " + what;
}

}  // namespace vel
