/*
 * Builds the status panel's four labelled values in two parallel forms: rich text, with values
 * passed through EscapeRtf, and ready-made paragraphs of runs. Labels and their order are written
 * out in both functions, so a change to one must be repeated in the other to keep them equal.
 */
#include "ui/plain/StatusPanelText.h"

namespace vel {

namespace {

constexpr const char* kLineEnd = "\r\n";

std::string Labelled(const char* start, const char* label, const std::string& value) {
    // The blank after each bold switch ends the control word and is consumed with it; without it a
    // value's first letters would join the word.
    return std::string(start) + label + ": \\b " + EscapeRtf(value) + "\\b0 " + kLineEnd;
}

}  // namespace

std::string EscapeRtf(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string StatusPanelRtf(const StatusPanelValues& values) {
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fnil MS Sans Serif;}}\\fs16 ";
    rtf += kLineEnd;
    rtf += Labelled("\\pard ", "Project", values.Project);
    rtf += Labelled("\\par ", "Project total work time", values.Total);
    rtf += Labelled("\\par ", "Current session begin", values.Begin);
    rtf += Labelled("\\par ", "Current session length", values.Length);
    rtf += "}";
    rtf += kLineEnd;
    return rtf;
}

std::vector<RtfParagraph> StatusPanelParagraphs(const StatusPanelValues& values) {
    const auto labelled = [](const char* label, const std::string& value) {
        RtfParagraph paragraph{{std::string(label) + ": ", false}};
        // An empty value gets no run, just as switching bold on and straight off leaves no text.
        if (!value.empty()) paragraph.push_back({value, true});
        return paragraph;
    };
    return {labelled("Project", values.Project), labelled("Project total work time", values.Total),
            labelled("Current session begin", values.Begin),
            labelled("Current session length", values.Length)};
}

}  // namespace vel
