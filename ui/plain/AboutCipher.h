#pragma once
// The about box's key and ciphertext, made by tools/encipher_about into
// AboutCipher.generated.cpp. The stores go through volatile pointers so that the
// compiler cannot fold them into a constant block: neither array exists anywhere in
// the program as a whole.

#include <cstddef>
#include <cstdint>

namespace vel {

extern const std::size_t kAboutKeySize;
extern const std::size_t kAboutTextSize;

// Writes kAboutKeySize bytes of key to k and kAboutTextSize bytes of ciphertext to d.
void FillAboutCipher(volatile std::uint8_t* k, volatile std::uint8_t* d);

}  // namespace vel
