#pragma once
// Which names this system's file names refuse: the one rule that everything the
// program joins into a path of its folder (project names) is checked against.

#include <cstddef>
#include <string>
#include <string_view>

namespace vel {

// Why no file named stem + suffix can stand in a folder here, as the end of a
// sentence about the stem ("cannot contain \"/\""); empty when one can. suffix is
// the program's own ending (".velp"); its bytes count toward the length. A name
// that passes may still fail when made (a full disk, a file system with shorter names).
std::string FileNameProblem(std::string_view stem, std::string_view suffix = {});

// Whether two names in one folder name the same file here: equal bytes, or on
// Windows equal but for letter case, as its file systems compare names.
bool SameFileName(std::string_view a, std::string_view b);

// The texts the per-system rules use.
std::string RefusedCharacterProblem(char ch);
std::string DeviceNameProblem();
std::string TooLongProblem(std::size_t stemBytes, std::size_t mostStemBytes);

}  // namespace vel
