#pragma once
// The small rich-text subset the status panel is written in, read into
// paragraphs of plain and bold runs. Plain C++: the view is RtfView.h.
//
// Read: groups, the font table (skipped with everything in it), \par, \pard,
// \b and \b0, the escapes \\ \{ \}. Other control words are passed over.
// A control word ends at the first character that is not a letter or digit; a
// blank there belongs to the word and is consumed. Line breaks in the source are
// not text.

#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct RtfRun {
    std::string Text;
    bool Bold = false;
    bool operator==(const RtfRun&) const = default;
};

using RtfParagraph = std::vector<RtfRun>;

// At least one paragraph; neighbouring text of the same weight forms one run.
std::vector<RtfParagraph> ReadRtf(std::string_view rtf);

}  // namespace vel
