/*
 * Compares the sole argument with one fixed word, tolerating null pointers.
 */
#include "app/StartOptions.h"

#include <string_view>

namespace vel {

bool StartsInTray(int argc, const char* const* argv) {
    return argc == 2 && argv && argv[1] && std::string_view(argv[1]) == "tray";
}

}  // namespace vel
