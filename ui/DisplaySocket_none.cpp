#include "ui/DisplaySocket.h"

namespace vel {

// No X11 here: pixels do not go over a socket of ours.
void WidenDisplaySocket() {}

}  // namespace vel
