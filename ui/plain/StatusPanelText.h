#pragma once
// The status panel's rich text: four labelled lines with the values in bold.

#include <string>
#include <vector>

#include "ui/plain/RtfReader.h"

namespace vel {

struct StatusPanelValues {
    std::string Project;  // the open project, "" when none
    std::string Total;    // the project's total, "" when none is open
    std::string Begin;    // the running session's begin, "" when idle
    std::string Length;   // the running session's length, "" when idle
};

// "\", "{" and "}" escaped, so a value can never change the document around it.
std::string EscapeRtf(const std::string& text);

// Six lines, each ended by CR LF: the header with the font table, then one
// paragraph per value.
std::string StatusPanelRtf(const StatusPanelValues& values);

// The paragraphs that text reads as (ReadRtf), built straight from the values: a tick
// shows them without writing the rich text and reading it back.
std::vector<RtfParagraph> StatusPanelParagraphs(const StatusPanelValues& values);

}  // namespace vel
