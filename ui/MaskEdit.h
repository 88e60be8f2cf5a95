#pragma once
// A single-line edit whose text follows a MaskEngine. Typing overwrites and skips
// literals; leaving a changed field with a required position empty beeps, shows
// "Invalid input value.  Use escape key to abandon changes" and puts the focus
// back; Esc in a changed field restores the text it had when it got the focus.
// Enter is not checked: it goes on to the dialog's default button. A paste is the
// field's whole value or is refused; a copy leaves out the empty positions.

#include <QLineEdit>
#include <QPointer>
#include <optional>
#include <string>

#include "ui/plain/MaskEngine.h"

namespace vel {

inline constexpr const char* kInvalidMaskInput =
    "Invalid input value.  Use escape key to abandon changes";

class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    MaskEdit(const std::string& mask, char timeSeparator, QWidget* parent = nullptr);

    // A new mask empties the field.
    void SetEditMask(const std::string& mask, char timeSeparator);
    // Put in as MaskEngine::SetText does; the field counts as unchanged afterwards.
    void SetText(const std::string& text);
    // Literals kept, empty positions as spaces.
    std::string Text() const { return engine_.Text(); }
    bool Modified() const { return modified_; }
    const MaskEngine& Engine() const { return engine_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The handlers' bodies; Qt calls them through Guarded only.
    void KeyPress(QKeyEvent* event);
    void FocusIn(QFocusEvent* event);
    void FocusOut(QFocusEvent* event);
    void ContextMenu(QContextMenuEvent* event);

    void Show(std::size_t cursor);
    void TypeText(const std::string& text, bool beepWhenRefused);
    std::optional<std::size_t> EraseSelection();  // the selection's start, if any
    void Paste();
    void Copy();
    void Cut();
    void EraseSelected();
    void EraseKey(bool backwards);
    void RestoreOnEscape();
    void CheckAfterLeaving();
    void AdoptForeignEdit(const QString& text);

    class ClickEater;

    MaskEngine engine_;
    MaskEngine onFocus_;  // what Esc goes back to
    bool modified_ = false;
    bool showing_ = false;  // our own setText in progress
    bool returningAfterCheck_ = false;
    QPointer<ClickEater> clickEater_;  // while a refused field's click is under way
};

}  // namespace vel
