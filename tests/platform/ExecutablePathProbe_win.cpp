// Prints ExecutablePath(), for tests/wine/executable_path.sh, which starts this
// program through a linked folder.
#include <cstdio>

#include "platform/Paths.h"

int main() {
    std::printf("%s\n", vel::ExecutablePath().c_str());
    return 0;
}
