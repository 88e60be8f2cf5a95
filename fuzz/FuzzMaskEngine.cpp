// Bytes as a script of edits on the session dialog's masks: text put in, pasted,
// keys typed at the cursor, backspace, delete, erase. After every step the field
// shows exactly the mask's length with its literals in place and only digits or
// blanks between them; a refused edit or paste changes nothing; the text read out
// goes back in unchanged, and the shown text pastes back as the same field.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/plain/MaskEngine.h"

namespace {

using vel::MaskEngine;

// The begin and length masks, and the length mask widened for long sessions.
const char* const kMasks[] = {
    "!0000-90-90 90:00:00;1;_",
    "!90h 90m 90s;1;_",
    "!99990h 90m 90s;1;_",
};
const char kTimeSeparators[] = {':', '.'};

// Characters a user is likely to type into these fields, for steps that want them.
constexpr char kAlphabet[] = "0123456789-:. hms_";

// Reads past the end yield 0, so a step that starts on the last byte still gets all its arguments
// and the same input replays the same edits. The caller tests AtEnd only between steps.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return pos_ >= size_; }
    std::uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
    // A byte with its high bit set goes through raw, others pick from the alphabet: 19 % 18 = 1
    // gives '1'. The - 1 keeps the string's closing null out of the choice.
    char Typed() {
        const std::uint8_t b = Next();
        return b & 0x80 ? static_cast<char>(b) : kAlphabet[b % (sizeof kAlphabet - 1)];
    }
    // Up to 39 characters, so a text can be empty or well past the longest mask's 19 positions.
    std::string Text() {
        std::string text(Next() % 40, '\0');
        for (char& c : text) c = Typed();
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

[[noreturn]] void Fail(const char* what, const MaskEngine& engine) {
    std::fprintf(stderr, "%s: shown '%s'\n", what, engine.DisplayText().c_str());
    std::abort();
}

// The mask's layout as it shows when empty, the time separator put in.
std::string EmptyLayout(const std::string& mask, char timeSeparator, char blank) {
    std::string layout;
    // Worked out from the mask alone, as a second opinion on the engine: "!90h 90m 90s;1;_" with
    // blank '_' gives "__h __m __s". The '!' takes up no position.
    for (char c : mask.substr(0, mask.find(';'))) {
        if (c == '!') continue;
        layout += c == ':' ? timeSeparator : (c == '0' || c == '9') ? blank : c;
    }
    return layout;
}

// Takes the engine as const and tries the round trips on copies, so checking never disturbs the
// script's state.
void CheckShape(const MaskEngine& engine, const std::string& layout) {
    const std::string shown = engine.DisplayText();
    const std::string text = engine.Text();
    const char blank = engine.BlankChar();
    if (engine.Size() != layout.size() || shown.size() != layout.size() ||
        text.size() != layout.size()) {
        Fail("length changed", engine);
    }
    if (text.find('_') != std::string::npos) Fail("blank character in the text", engine);
    for (std::size_t pos = 0; pos < layout.size(); ++pos) {
        // Holds because no mask here has a literal equal to its blank character.
        const bool literal = layout[pos] != blank;
        if (engine.IsLiteral(pos) != literal) Fail("literal moved", engine);
        if (literal) {
            if (shown[pos] != layout[pos] || text[pos] != layout[pos]) {
                Fail("literal overwritten", engine);
            }
        } else if (shown[pos] >= '0' && shown[pos] <= '9') {
            if (text[pos] != shown[pos]) Fail("text and display differ", engine);
        } else if (shown[pos] != blank || text[pos] != ' ') {
            Fail("edit position holds neither digit nor blank", engine);
        }
    }
    // Size() stands for nothing missing, so it must come exactly when RequiredFilled is true; a
    // smaller position must still show a blank.
    const std::size_t missing = engine.FirstMissingRequired();
    if (missing > engine.Size() || engine.RequiredFilled() != (missing == engine.Size()) ||
        (missing < engine.Size() && shown[missing] != blank)) {
        Fail("missing required position wrong", engine);
    }

    MaskEngine again = engine;
    again.SetText(text);
    if (!(again == engine)) Fail("text put back in changed", engine);
    again.SetText(shown);
    if (!(again == engine)) Fail("display put back in changed", engine);
    MaskEngine pasted = engine;
    // Emptied first, so a match can only come from the pasted text and not from digits left in the
    // copy.
    pasted.Erase(0, pasted.Size());
    if (!pasted.SetWholeText(shown) || !(pasted == engine))
        Fail("shown text pastes otherwise", engine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script(data, size);
    const std::uint8_t setup = script.Next();
    // One byte sets both choices: 5 picks mask 5 % 3 = 2 and, through bit 2, the separator '.'.
    const std::string mask = kMasks[setup % 3];
    const char separator = kTimeSeparators[(setup >> 2) & 1];
    MaskEngine engine(mask, separator);
    const std::string layout = EmptyLayout(mask, separator, engine.BlankChar());
    CheckShape(engine, layout);

    // Kept across steps and not reset when the text is replaced, so keys also arrive at stale
    // positions.
    std::size_t cursor = 0;
    while (!script.AtEnd()) {
        const MaskEngine before = engine;
        switch (script.Next() % 8) {
            case 0:
                engine.SetText(script.Text());
                break;
            case 1: {
                // Raw bytes this time, including nulls and values above 127, which Typed yields
                // less often or not at all.
                std::string text(script.Next() % 40, '\0');
                for (char& c : text) c = static_cast<char>(script.Next());
                engine.SetText(text);
                break;
            }
            case 2:
                // Reaches Size() + 1: for 11 positions the cursor runs from 0 to 12, which covers
                // the end and one beyond it.
                cursor = script.Next() % (engine.Size() + 2);
                break;
            case 3: {
                const char ch = script.Typed();
                const std::size_t from = cursor;
                // An accepted key must move the cursor forward, so 0 is a failure; ruling that out
                // first also makes cursor - 1 a valid index for the digit test.
                if (!engine.Type(cursor, ch)) {
                    if (!(engine == before) || cursor != from) Fail("refused key changed", engine);
                } else if (cursor > engine.Size() || cursor == 0) {
                    Fail("cursor left the field", engine);
                } else if (ch >= '0' && ch <= '9' && engine.DisplayText()[cursor - 1] != ch) {
                    Fail("typed digit not shown", engine);
                }
                break;
            }
            case 4: {
                const std::size_t from = cursor;
                // The start is capped at Size() because the cursor may lie beyond it: from 12 in
                // 11 positions it must land on 10 or lower. That test comes first, so the lookups
                // after it stay in range.
                if (!engine.Backspace(cursor)) {
                    if (!(engine == before) || cursor != from) Fail("refused key changed", engine);
                } else if (cursor >= std::min(from, engine.Size()) || engine.IsLiteral(cursor) ||
                           engine.Text()[cursor] != ' ') {
                    Fail("backspace did not empty the position before", engine);
                }
                break;
            }
            case 5:
                if (!engine.Delete(cursor) && !(engine == before)) {
                    Fail("refused delete changed", engine);
                }
                break;
            case 6: {
                // Drawn independently, so the range may be reversed, empty or reach past the end.
                const std::size_t from = script.Next() % (engine.Size() + 2);
                const std::size_t to = script.Next() % (engine.Size() + 2);
                engine.Erase(from, to);
                break;
            }
            case 7:
                // Only a refusal is compared here; an accepted paste is judged by CheckShape
                // below.
                if (!engine.SetWholeText(script.Text()) && !(engine == before)) {
                    Fail("refused paste changed", engine);
                }
                break;
        }
        CheckShape(engine, layout);
    }
    return 0;
}
