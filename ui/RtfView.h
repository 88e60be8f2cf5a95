#pragma once
// Shows the paragraphs that ReadRtf gives in a text view.

#include <vector>

#include "ui/plain/RtfReader.h"

class QTextEdit;

namespace vel {

// Replaces the view's text by the paragraphs, in the view's own font.
void ShowRtf(QTextEdit& view, const std::vector<RtfParagraph>& paragraphs);

}  // namespace vel
