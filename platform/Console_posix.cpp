#include "platform/Console.h"

namespace vel {

void UseParentConsole() {}

}  // namespace vel
