#include "ui/StatusPanelView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

#include "ui/RtfView.h"
#include "ui/StatusPanelLayout.h"

namespace vel {

namespace {

const QChar kEllipsis(0x2026);

std::vector<QString> RunTexts(const RtfParagraph& paragraph) {
    std::vector<QString> texts;
    texts.reserve(paragraph.size());
    for (const RtfRun& run : paragraph) texts.push_back(QString::fromStdString(run.Text));
    return texts;
}

}  // namespace

StatusPanelView::StatusPanelView(QTextEdit& view, QFont largest, int smallestPixels,
                                 int elidedParagraph)
    : view_(view),
      font_(std::move(largest)),
      largestPixels_(font_.pixelSize()),
      smallestPixels_(std::min(smallestPixels, font_.pixelSize())),
      elided_(elidedParagraph) {
    boldFormat_.setFontWeight(QFont::Bold);
    plainFormat_.setFontWeight(QFont::Normal);
    // Edits made from code would otherwise pile up in the undo stack, one a second.
    view_.document()->setUndoRedoEnabled(false);
    layout_ = new StatusPanelLayout(view_.document());
    view_.document()->setDocumentLayout(layout_);
    // The layout paints the panel's background with its text: a repaint then
    // takes one painter, not a second one for Qt's own background pass.
    view_.viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

qreal StatusPanelView::Room() const {
    return view_.width() - 2 * view_.document()->documentMargin();
}

void StatusPanelView::Show(const std::vector<RtfParagraph>& paragraphs) {
    if (!SameShape(paragraphs)) {
        Rebuild(paragraphs);
        FitAll();
        ElideName();
        return;
    }
    std::vector<bool> changed(paragraphs.size(), false);
    bool nameChanged = false;
    {
        QTextCursor cursor(view_.document());
        for (std::size_t p = 0; p < paragraphs.size(); ++p) {
            for (std::size_t r = 0; r < paragraphs[p].size(); ++r) {
                if (paragraphs[p][r].Text == wanted_[p][r].Text) continue;
                changed[p] = true;
                wanted_[p][r].Text = paragraphs[p][r].Text;
                const int paragraph = static_cast<int>(p);
                if (Elidable(paragraph) && r + 1 == paragraphs[p].size()) {
                    nameChanged = true;  // ElideName sets it
                } else {
                    SetRunText(cursor, paragraph, static_cast<int>(r),
                               QString::fromStdString(paragraphs[p][r].Text));
                }
            }
        }
    }
    if (!FitStillHolds(changed)) {
        FitAll();
        ElideName();
    } else if (nameChanged) {
        ElideName();
    }
}

bool StatusPanelView::SameShape(const std::vector<RtfParagraph>& paragraphs) const {
    if (paragraphs.size() != wanted_.size()) return false;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        if (paragraphs[p].size() != wanted_[p].size()) return false;
        for (std::size_t r = 0; r < paragraphs[p].size(); ++r) {
            if (paragraphs[p][r].Bold != wanted_[p][r].Bold) return false;
        }
    }
    return true;
}

void StatusPanelView::Rebuild(const std::vector<RtfParagraph>& paragraphs) {
    ShowRtf(view_, paragraphs);
    // The view's own cursor, which the inserts left at the end, goes to the start:
    // there no later edit of a run moves it, each of which would otherwise tell
    // the view that its cursor moved.
    QTextCursor start(view_.document());
    view_.setTextCursor(start);
    wanted_ = paragraphs;
    shown_.clear();
    for (const RtfParagraph& paragraph : paragraphs) shown_.push_back(RunTexts(paragraph));
    // The cleared document may have dropped the size set on it.
    pixels_ = 0;
}

void StatusPanelView::SetRunText(int paragraph, int run, const QString& text) {
    QTextCursor cursor(view_.document());
    SetRunText(cursor, paragraph, run, text);
}

void StatusPanelView::SetRunText(QTextCursor& cursor, int paragraph, int run, const QString& text) {
    QString& shown = shown_[static_cast<std::size_t>(paragraph)][static_cast<std::size_t>(run)];
    if (shown == text) return;
    QTextDocument* document = view_.document();
    int position = document->findBlockByNumber(paragraph).position();
    for (int i = 0; i < run; ++i) {
        position += static_cast<int>(
            shown_[static_cast<std::size_t>(paragraph)][static_cast<std::size_t>(i)].size());
    }
    const bool bold =
        wanted_[static_cast<std::size_t>(paragraph)][static_cast<std::size_t>(run)].Bold;
    // An edit of its own: only this line is placed again, and the cursor's place
    // on the line (which would lay the line out) is not worked out, not even
    // for moving it there.
    cursor.beginEditBlock();
    cursor.setPosition(position);
    cursor.setPosition(position + static_cast<int>(shown.size()), QTextCursor::KeepAnchor);
    cursor.insertText(text, bold ? boldFormat_ : plainFormat_);
    cursor.endEditBlock();
    shown = text;
}

qreal StatusPanelView::LineWidth(int paragraph) const {
    return layout_->LineWidth(paragraph);
}

bool StatusPanelView::Elidable(int paragraph) const {
    if (paragraph != elided_ || paragraph < 0 ||
        static_cast<std::size_t>(paragraph) >= wanted_.size()) {
        return false;
    }
    const RtfParagraph& runs = wanted_[static_cast<std::size_t>(paragraph)];
    return !runs.empty() && runs.back().Bold;
}

void StatusPanelView::SetPixels(int pixels) {
    if (pixels == pixels_) return;
    font_.setPixelSize(pixels);
    view_.document()->setDefaultFont(font_);
    pixels_ = pixels;
}

void StatusPanelView::FitAll() {
    tooWide_.clear();
    const qreal room = Room();
    for (int pixels = largestPixels_; pixels >= smallestPixels_; --pixels) {
        SetPixels(pixels);
        std::vector<bool> wide(wanted_.size(), false);
        bool any = false;
        for (std::size_t p = 0; p < wanted_.size(); ++p) {
            if (static_cast<int>(p) == elided_) continue;
            wide[p] = LineWidth(static_cast<int>(p)) > room;
            any = any || wide[p];
        }
        if (!any || pixels == smallestPixels_) break;
        tooWide_.push_back(std::move(wide));
    }
}

bool StatusPanelView::FitStillHolds(const std::vector<bool>& changed) const {
    if (pixels_ == 0) return false;
    // Every larger size must still be too wide for a line that did not change.
    for (const std::vector<bool>& wide : tooWide_) {
        bool kept = false;
        for (std::size_t p = 0; p < wide.size() && !kept; ++p) kept = wide[p] && !changed[p];
        if (!kept) return false;
    }
    if (pixels_ == smallestPixels_) return true;
    const qreal room = Room();
    for (std::size_t p = 0; p < changed.size(); ++p) {
        if (changed[p] && static_cast<int>(p) != elided_ && LineWidth(static_cast<int>(p)) > room)
            return false;
    }
    return true;
}

void StatusPanelView::ElideName() {
    if (!Elidable(elided_)) return;
    const auto p = static_cast<std::size_t>(elided_);
    const int run = static_cast<int>(wanted_[p].size()) - 1;
    const QString whole = QString::fromStdString(wanted_[p].back().Text);
    SetRunText(elided_, run, whole);
    const qreal room = Room();
    if (LineWidth(elided_) <= room) return;
    // The most characters of the name that fit in front of the ellipsis; a
    // character is never split from its second half.
    const auto kept = [&](qsizetype n) {
        if (n > 0 && n < whole.size() && whole[n - 1].isHighSurrogate()) --n;
        return whole.left(n) + kEllipsis;
    };
    qsizetype low = 0;
    qsizetype high = whole.size() - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        SetRunText(elided_, run, kept(middle));
        if (LineWidth(elided_) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    SetRunText(elided_, run, kept(low));
}

}  // namespace vel
