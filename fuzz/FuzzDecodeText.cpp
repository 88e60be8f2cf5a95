// Bytes as a key and a text for the about box's cipher: enciphering and deciphering
// undo each other in both directions, lengths are kept, and the key is never read
// outside itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/plain/AboutText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0], size - 1);
    const std::vector<std::uint8_t> key(data + 1, data + 1 + keyLength);
    const std::vector<std::uint8_t> rest(data + 1 + keyLength, data + size);
    const std::string text(rest.begin(), rest.end());

    // The rest as a plain text to encipher.
    std::vector<std::uint8_t> cipher;
    try {
        cipher = vel::EncodeText(key, text);
    } catch (const std::invalid_argument&) {
        if (!key.empty() && !text.empty()) std::abort();
        return 0;
    }
    if (key.empty() && !text.empty()) std::abort();
    if (cipher.size() != text.size()) std::abort();
    if (vel::DecodeText(key, cipher) != text) std::abort();

    // The rest as a ciphertext to decipher.
    std::vector<std::ptrdiff_t> positions;
    const std::string plain = vel::detail::DecodeTextTraced(key, rest, &positions);
    if (key.empty() || rest.empty()) {
        if (!plain.empty() || !positions.empty()) std::abort();
        return 0;
    }
    if (plain.size() != rest.size() || positions.size() != rest.size()) std::abort();
    for (std::ptrdiff_t j : positions) {
        if (j < 0 || j >= static_cast<std::ptrdiff_t>(key.size())) std::abort();
    }
    if (vel::EncodeText(key, plain) != rest) std::abort();
    return 0;
}
