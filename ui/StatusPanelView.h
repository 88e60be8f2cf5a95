#pragma once
// The status panel on screen: the paragraphs of its rich text in a read-only text
// view that does not wrap. A line wider than the panel takes a smaller size of the
// panel's font; the project's name, which can be of any length, is elided with
// "…" instead. A new text replaces only the runs that changed, and the font is
// fitted again only when a changed line decides it. The document is laid out by
// StatusPanelLayout, so a tick places the digits it changed from known glyphs
// and draws only those again.

#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <vector>

#include "ui/plain/RtfReader.h"

class QTextCursor;
class QTextEdit;

namespace vel {

class StatusPanelLayout;

class StatusPanelView {
public:
    // largest: the font the panel shows where every line fits; smallestPixels: how
    // far a wide line may shrink it. elidedParagraph: the paragraph whose last bold
    // run is elided rather than shrunk for.
    StatusPanelView(QTextEdit& view, QFont largest, int smallestPixels, int elidedParagraph);

    // Shows the paragraphs (as ReadRtf gives them) and fits the font.
    void Show(const std::vector<RtfParagraph>& paragraphs);

    int FontPixels() const { return pixels_; }
    // The room for a line: the panel's width less the document's margins.
    qreal Room() const;

private:
    bool SameShape(const std::vector<RtfParagraph>& paragraphs) const;
    void Rebuild(const std::vector<RtfParagraph>& paragraphs);
    // Replaces the document's text of one run; the run's weight stays.
    void SetRunText(int paragraph, int run, const QString& text);
    void SetRunText(QTextCursor& cursor, int paragraph, int run, const QString& text);
    qreal LineWidth(int paragraph) const;
    bool Elidable(int paragraph) const;
    void SetPixels(int pixels);
    // Largest size at which every line but the elided one fits; remembers which
    // lines are too wide at each larger size.
    void FitAll();
    // Whether the size fitted before still is the answer after the lines changed.
    bool FitStillHolds(const std::vector<bool>& changed) const;
    void ElideName();

    QTextEdit& view_;
    StatusPanelLayout* layout_;  // the document's, owned by it
    QFont font_;
    int largestPixels_;
    int smallestPixels_;
    int elided_;
    int pixels_ = 0;
    QTextCharFormat boldFormat_;  // a run's weight, made once
    QTextCharFormat plainFormat_;
    std::vector<RtfParagraph> wanted_;         // the whole texts
    std::vector<std::vector<QString>> shown_;  // each run's text as the document holds it
    // tooWide_[largest - size][paragraph] for the sizes above the fitted one.
    std::vector<std::vector<bool>> tooWide_;
};

}  // namespace vel
