#pragma once
// The text model behind the masked edit, free of any widget.
//
// Mask notation: "0" a required digit, "9" an optional digit, ":" the time
// separator, every other character a literal; "!" anywhere in the mask aligns the
// parts of a text put in to the end of their fields. After the mask, ";1" keeps the
// literals in the text (the only form supported) and ";<c>" names the character
// that shows an empty position ("_" when left out).
// Example: "!0000-90-90 90:00:00;1;_".

#include <cstddef>
#include <string>
#include <vector>

namespace vel {

class MaskEngine {
public:
    // Throws std::invalid_argument for an empty mask or one that drops its literals.
    explicit MaskEngine(const std::string& mask, char timeSeparator = ':');

    std::size_t Size() const { return slots_.size(); }
    bool IsLiteral(std::size_t pos) const;
    char BlankChar() const { return blank_; }

    // A text that has the mask's layout exactly is taken position by position; any
    // other is split at the literals, and each part goes into its field aligned to
    // the field's end ("!") or start, keeping its last (or first) characters when
    // too long. A character that is not a digit leaves its position empty.
    void SetText(const std::string& text);

    // Takes text as the field's whole value when it reads as one: the mask's
    // literals in their order and nothing else between them but parts of digits
    // (or the blank character, an empty position) that fit their fields; blanks
    // around the text are ignored. Parts are aligned as SetText aligns them, so
    // "2h 5m 3s" in "!90h 90m 90s" shows "_2h _5m _3s". Returns false and changes
    // nothing when the text is anything else ("2:05:03", "5", "123h 0m 0s").
    bool SetWholeText(const std::string& text);

    // Literals kept, empty positions as spaces.
    std::string Text() const;
    // What the field shows: empty positions as the blank character.
    std::string DisplayText() const;
    // What copying [from, to) of the field gives: the shown characters less the
    // empty positions, so a whole field copies as "2h 5m 3s" and pastes back.
    std::string CopyText(std::size_t from, std::size_t to) const;

    bool RequiredFilled() const;
    // The first required position left empty, or Size() when there is none.
    std::size_t FirstMissingRequired() const;

    // Typing at cursor overwrites the next edit position, skipping literals; typing
    // the literal at the cursor, or the literal that ends the current field, moves
    // past it. Returns false (and changes nothing) when the character fits nowhere.
    bool Type(std::size_t& cursor, char ch);
    // Empties the edit position before cursor and moves the cursor onto it.
    bool Backspace(std::size_t& cursor);
    // Removes the edit position's character at (or after) cursor; the rest of its
    // field moves one place to the front.
    bool Delete(std::size_t cursor);
    // Empties every edit position in [from, to).
    void Erase(std::size_t from, std::size_t to);

    bool operator==(const MaskEngine&) const = default;

private:
    enum class Kind { Required, Optional, Literal };
    struct Slot {
        Kind kind;
        char literal;  // for literals only
        bool operator==(const Slot&) const = default;
    };
    struct Field {
        std::size_t start;
        std::size_t length;
        std::string literalsAfter;  // the run of literals that follows the field
        bool operator==(const Field&) const = default;
    };

    static constexpr char kEmpty = '\0';

    bool FitsExactly(const std::string& text) const;
    void PlacePart(const Field& field, const std::string& part);
    const Field* FieldAt(std::size_t pos) const;

    std::vector<Slot> slots_;
    std::vector<Field> fields_;
    std::string leadingLiterals_;
    bool alignEnd_ = false;
    char blank_ = '_';
    std::string chars_;  // one per slot: the literal, a digit or kEmpty
};

}  // namespace vel
