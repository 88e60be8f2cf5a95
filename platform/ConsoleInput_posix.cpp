/*
 * Gathers standard input with raw reads into a buffer one byte larger than the limit, trimmed to
 * what came.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/ConsoleInput.h"

namespace vel {

std::optional<std::string> ReadStandardInput(std::size_t most) {
    std::string text(most + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(STDIN_FILENO, text.data() + done, text.size() - done);
        // A signal broke in before a byte came: ask again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return text;
}

}  // namespace vel
