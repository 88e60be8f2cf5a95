#pragma once
// What tells this computer from another: a random identity and the name the system gives it.

#include <cstddef>
#include <string>

namespace vel {

// Fills count bytes from the system's random source; false when it gives none.
bool FillRandom(unsigned char* bytes, std::size_t count);

// count random bytes as lowercase hex (2 * count characters). Throws Exception when the
// system's source gives none: an identity is never made from a guess.
std::string RandomHex(std::size_t count);

// The computer's name as the system tells it (UTF-8); empty when it tells none.
std::string HostName();

}  // namespace vel
