#pragma once
// The about box's text is kept enciphered: a key and a ciphertext, deciphered each
// time the box shows. Plain C++, so the enciphering tool in tools/ can use it too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

// Works on its own copies; an empty key or ciphertext gives an empty text.
std::string DecodeText(std::vector<std::uint8_t> key, std::vector<std::uint8_t> data);

// The exact inverse: DecodeText(key, EncodeText(key, text)) == text for every
// non-empty key. Throws std::invalid_argument for an empty key with a non-empty text,
// which no ciphertext could give back.
std::vector<std::uint8_t> EncodeText(const std::vector<std::uint8_t>& key, const std::string& text);

namespace detail {

// DecodeText that also reports every key position it reads, in order.
std::string DecodeTextTraced(std::vector<std::uint8_t> key, std::vector<std::uint8_t> data,
                             std::vector<std::ptrdiff_t>* keyPositions);

}  // namespace detail

}  // namespace vel
