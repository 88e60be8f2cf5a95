#pragma once
// A name as the settings record holds it: 8-bit text in a field of fixed size.

#include <cstddef>
#include <string>
#include <string_view>

namespace vel {

// The bytes that stand for name (UTF-8, as the program holds names) in the
// record, at most maxBytes of them, never a character cut in two.
// POSIX: the name's own bytes. Windows: the system code page's bytes when they
// give the name back exactly and cannot be mistaken for UTF-8 (so the record stays
// readable by programs that expect code-page text); UTF-8 otherwise.
std::string NameToRecordText(const std::string& name, std::size_t maxBytes);

// The name that the record's bytes stand for. POSIX: the bytes themselves.
// Windows: the bytes when they are UTF-8 (plain ASCII included), otherwise text
// of the system code page, turned into UTF-8.
std::string NameFromRecordText(std::string_view bytes);

}  // namespace vel
