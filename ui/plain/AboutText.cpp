#include "ui/plain/AboutText.h"

#include <stdexcept>

namespace vel {

namespace {

constexpr std::uint8_t kF = 0xA5;  // fixed byte mixed into every character
constexpr std::size_t kA = 3;      // added to the position before halving it
constexpr std::size_t kG = 0x07;   // the position's part of the key step
constexpr std::uint8_t kH = 0x03;  // the character's part of the key step

std::uint8_t Mix(std::size_t i) {
    return static_cast<std::uint8_t>(kF ^ ((i + kA) >> 1));
}

// The key moves on by a step that depends on the position and on the plain
// character just produced, so the encoder can follow it as well as the decoder.
std::ptrdiff_t NextKeyPosition(std::ptrdiff_t j, std::size_t i, std::uint8_t c, std::ptrdiff_t k) {
    j += static_cast<std::ptrdiff_t>((i & kG) + 1) - static_cast<std::ptrdiff_t>(c & kH);
    while (j >= k) j -= k;
    while (j < 0) j += k;
    return j;
}

}  // namespace

namespace detail {

std::string DecodeTextTraced(std::vector<std::uint8_t> key, std::vector<std::uint8_t> data,
                             std::vector<std::ptrdiff_t>* keyPositions) {
    std::string result;
    const std::size_t n = data.size();
    const auto k = static_cast<std::ptrdiff_t>(key.size());
    if (n == 0 || k == 0) return result;

    // Each byte becomes the XOR of itself and every byte after it.
    for (std::size_t m = n - 1; m-- > 0;) data[m] ^= data[m + 1];

    result.reserve(n);
    std::ptrdiff_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (keyPositions) keyPositions->push_back(j);
        const auto c = static_cast<std::uint8_t>(data[i] ^ key[j] ^ Mix(i));
        result.push_back(static_cast<char>(c));
        j = NextKeyPosition(j, i, c, k);
    }
    return result;
}

}  // namespace detail

std::string DecodeText(std::vector<std::uint8_t> key, std::vector<std::uint8_t> data) {
    return detail::DecodeTextTraced(std::move(key), std::move(data), nullptr);
}

std::vector<std::uint8_t> EncodeText(const std::vector<std::uint8_t>& key,
                                     const std::string& text) {
    std::vector<std::uint8_t> data(text.size());
    if (text.empty()) return data;
    if (key.empty()) throw std::invalid_argument("a text cannot be enciphered with an empty key");

    const auto k = static_cast<std::ptrdiff_t>(key.size());
    std::ptrdiff_t j = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        data[i] = static_cast<std::uint8_t>(c ^ key[j] ^ Mix(i));
        j = NextKeyPosition(j, i, c, k);
    }
    // The decoder first turns byte m into the XOR of it and every later byte, so each
    // byte is stored XORed with the next byte's value before that step.
    for (std::size_t m = 0; m + 1 < data.size(); ++m) data[m] ^= data[m + 1];
    return data;
}

}  // namespace vel
