// Any bytes as the status panel's rich text: the reader gives at least one
// paragraph, no empty run, and neighbouring runs differ in weight. Any bytes as a
// project name (line breaks aside, which the panel's source does not carry as
// text): the panel built around it shows exactly that name in bold.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/plain/RtfReader.h"
#include "ui/plain/StatusPanelText.h"

using namespace vel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::vector<RtfParagraph> paragraphs = ReadRtf(bytes);
    if (paragraphs.empty()) abort();
    for (const RtfParagraph& paragraph : paragraphs) {
        for (std::size_t i = 0; i < paragraph.size(); ++i) {
            if (paragraph[i].Text.empty()) abort();
            if (i > 0 && paragraph[i].Bold == paragraph[i - 1].Bold) abort();
        }
    }

    if (bytes.find_first_of("\r\n") != std::string::npos) return 0;
    const std::vector<RtfParagraph> shown = ReadRtf(StatusPanelRtf({bytes, "1h 0m 0s", "", ""}));
    if (shown.size() != 4) abort();
    std::string bold;
    for (const RtfRun& run : shown[0]) {
        if (run.Bold) bold += run.Text;
    }
    if (bold != bytes) {
        std::fprintf(stderr, "name shown as '%s'\n", bold.c_str());
        abort();
    }
    return 0;
}
