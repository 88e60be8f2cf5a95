/*
 * Rebuilds the view's document through a cursor, one block per paragraph and one insertion per
 * run.
 */
#include "ui/RtfView.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace vel {

void ShowRtf(QTextEdit& view, const std::vector<RtfParagraph>& paragraphs) {
    view.clear();
    QTextCursor cursor(view.document());
    bool first = true;
    for (const RtfParagraph& paragraph : paragraphs) {
        // A cleared document already has one block, so three paragraphs need two breaks.
        if (!first) cursor.insertBlock();
        first = false;
        for (const RtfRun& run : paragraph) {
            QTextCharFormat format;
            format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
            cursor.insertText(QString::fromStdString(run.Text), format);
        }
    }
}

}  // namespace vel
