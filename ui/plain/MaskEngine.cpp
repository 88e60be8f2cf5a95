/*
 * Holds the text of a masked input as one character per mask position. The constructor turns the
 * mask into slots_ and groups neighbouring digit positions into fields_, and this layout stays
 * fixed afterwards. chars_ runs parallel to slots_: a literal position holds its literal for good,
 * any other a digit or kEmpty. SetText and SetWholeText cut a text into parts and pass them to
 * PlacePart, while Type and Backspace move a cursor that the caller owns.
 */
#include "ui/plain/MaskEngine.h"

#include <algorithm>
#include <stdexcept>

namespace vel {

namespace {

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

}  // namespace

MaskEngine::MaskEngine(const std::string& mask, char timeSeparator) {
    const std::size_t firstSemicolon = mask.find(';');
    const std::string layout = mask.substr(0, firstSemicolon);
    if (firstSemicolon != std::string::npos) {
        const std::size_t secondSemicolon = mask.find(';', firstSemicolon + 1);
        // Without a second semicolon the count comes out huge, and substr cuts it to the end of
        // the mask.
        const std::string keep =
            mask.substr(firstSemicolon + 1, secondSemicolon - firstSemicolon - 1);
        if (!keep.empty() && keep[0] == '0') {
            throw std::invalid_argument("masks that drop their literals are not supported");
        }
        // Only the one character after the second semicolon counts; with none there, the default
        // blank stays.
        if (secondSemicolon != std::string::npos && secondSemicolon + 1 < mask.size()) {
            blank_ = mask[secondSemicolon + 1];
        }
    }

    for (char ch : layout) {
        switch (ch) {
            case '!':
                // Sets a flag and adds no slot, so the mark takes up no position in the text.
                alignEnd_ = true;
                break;
            case '0':
                slots_.push_back({Kind::Required, 0});
                break;
            case '9':
                slots_.push_back({Kind::Optional, 0});
                break;
            case ':':
                slots_.push_back({Kind::Literal, timeSeparator});
                break;
            default:
                slots_.push_back({Kind::Literal, ch});
                break;
        }
    }
    // Also reached by a mask such as "!" or ";1", which has characters but no positions.
    if (slots_.empty()) throw std::invalid_argument("empty mask");

    chars_.assign(slots_.size(), kEmpty);
    for (std::size_t pos = 0; pos < slots_.size(); ++pos) {
        if (slots_[pos].kind == Kind::Literal) chars_[pos] = slots_[pos].literal;
    }

    // Literals before the first field belong to no field's literalsAfter, so they are collected
    // separately.
    std::size_t pos = 0;
    while (pos < slots_.size() && slots_[pos].kind == Kind::Literal) {
        leadingLiterals_ += slots_[pos++].literal;
    }
    while (pos < slots_.size()) {
        // Each pass starts on a digit position, so a field has a length of at least 1. "!90h 90m
        // 90s" gives fields at 0, 4 and 8, each of length 2, followed by "h ", "m " and "s".
        Field field{pos, 0, {}};
        while (pos < slots_.size() && slots_[pos].kind != Kind::Literal) ++pos;
        field.length = pos - field.start;
        while (pos < slots_.size() && slots_[pos].kind == Kind::Literal) {
            field.literalsAfter += slots_[pos++].literal;
        }
        fields_.push_back(field);
    }
}

// False past the end, which lets loops that skip literals stop at Size() without a bound of their
// own.
bool MaskEngine::IsLiteral(std::size_t pos) const {
    return pos < slots_.size() && slots_[pos].kind == Kind::Literal;
}

bool MaskEngine::FitsExactly(const std::string& text) const {
    if (text.size() != slots_.size()) return false;
    for (std::size_t pos = 0; pos < slots_.size(); ++pos) {
        if (IsLiteral(pos) && text[pos] != slots_[pos].literal) return false;
    }
    return true;
}

// Writes just the n positions it has characters for, so callers empty the field first. For a field
// at 4 of length 2, "5" goes to position 5 with "!" and to 4 without; "123" keeps "23" with "!"
// and "12" without.
void MaskEngine::PlacePart(const Field& field, const std::string& part) {
    const std::size_t n = std::min(field.length, part.size());
    const std::size_t from = alignEnd_ ? part.size() - n : 0;
    const std::size_t to = alignEnd_ ? field.start + field.length - n : field.start;
    for (std::size_t k = 0; k < n; ++k) {
        const char ch = part[from + k];
        chars_[to + k] = IsDigit(ch) ? ch : kEmpty;
    }
}

void MaskEngine::SetText(const std::string& text) {
    Erase(0, Size());
    // What Text() returns fits exactly, so its spaces become empty positions again and no digit is
    // shifted, even with "!".
    if (FitsExactly(text)) {
        for (std::size_t pos = 0; pos < slots_.size(); ++pos) {
            if (!IsLiteral(pos)) chars_[pos] = IsDigit(text[pos]) ? text[pos] : kEmpty;
        }
        return;
    }

    // Literals that stand where the mask has them are stepped over; a literal the
    // text lacks is simply not there to step over.
    auto skipLiterals = [&text](std::size_t p, const std::string& literals) {
        for (char literal : literals) {
            if (p >= text.size() || text[p] != literal) break;
            ++p;
        }
        return p;
    };

    std::size_t p = skipLiterals(0, leadingLiterals_);
    for (const Field& field : fields_) {
        std::size_t end = text.size();
        if (!field.literalsAfter.empty()) {
            // When the literal is not found, this field takes the rest of the text and later
            // fields stay empty. In "00:00", "5:3" splits into "5" and "3", while "5" alone fills
            // only the first field.
            end = std::min(text.find(field.literalsAfter[0], p), text.size());
        }
        PlacePart(field, text.substr(p, end - p));
        p = skipLiterals(end, field.literalsAfter);
    }
}

// Checks the whole text first and collects the parts; chars_ is changed only after the last check
// has passed, which is what keeps a refused text without effect.
bool MaskEngine::SetWholeText(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    const std::string whole = first == std::string::npos
                                  ? std::string()
                                  : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);

    // The mask's outer literals count without their blanks, which were trimmed too.
    auto trimmed = [kBlanks](std::string literals, bool front) {
        if (front) {
            // For a run of blanks only, the search gives npos, which min turns into the full
            // length, so everything goes.
            literals.erase(0, std::min(literals.find_first_not_of(kBlanks), literals.size()));
        } else {
            const std::size_t last = literals.find_last_not_of(kBlanks);
            literals.erase(last == std::string::npos ? 0 : last + 1);
        }
        return literals;
    };
    auto literalsAt = [&whole](std::size_t p, const std::string& literals) {
        return whole.compare(p, literals.size(), literals) == 0;
    };

    std::size_t p = 0;
    const std::string leading = trimmed(leadingLiterals_, true);
    if (!literalsAt(p, leading)) return false;
    p += leading.size();
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& field = fields_[i];
        const bool last = i + 1 == fields_.size();
        const std::string literals =
            last ? trimmed(field.literalsAfter, false) : field.literalsAfter;
        // Only the last field can have no literals here, since another field begins only after a
        // literal. For "2h 5m 3s" in "!90h 90m 90s", end is 1, 4 and 7, and p moves to 3, 6 and 8,
        // the text's size.
        const std::size_t end = literals.empty() ? whole.size() : whole.find(literals[0], p);
        if (end == std::string::npos || end - p > field.length) return false;
        const std::string part = whole.substr(p, end - p);
        for (char ch : part) {
            if (!IsDigit(ch) && ch != blank_) return false;
        }
        if (!literalsAt(end, literals)) return false;
        parts.push_back(part);
        p = end + literals.size();
    }
    // Anything left after the last literals makes the text something other than a whole value.
    if (p != whole.size()) return false;

    Erase(0, Size());
    for (std::size_t i = 0; i < fields_.size(); ++i) PlacePart(fields_[i], parts[i]);
    return true;
}

std::string MaskEngine::CopyText(std::size_t from, std::size_t to) const {
    std::string text;
    for (std::size_t pos = from; pos < std::min(to, Size()); ++pos) {
        if (chars_[pos] != kEmpty) text += chars_[pos];
    }
    return text;
}

std::string MaskEngine::Text() const {
    std::string text = chars_;
    std::replace(text.begin(), text.end(), kEmpty, ' ');
    return text;
}

std::string MaskEngine::DisplayText() const {
    std::string text = chars_;
    std::replace(text.begin(), text.end(), kEmpty, blank_);
    return text;
}

bool MaskEngine::RequiredFilled() const {
    return FirstMissingRequired() == Size();
}

// Optional positions are passed over, so a field may be complete while some of its places are
// still empty.
std::size_t MaskEngine::FirstMissingRequired() const {
    for (std::size_t pos = 0; pos < slots_.size(); ++pos) {
        if (slots_[pos].kind == Kind::Required && chars_[pos] == kEmpty) return pos;
    }
    return Size();
}

// Null for a literal position and for one past the end.
const MaskEngine::Field* MaskEngine::FieldAt(std::size_t pos) const {
    for (const Field& field : fields_) {
        if (pos >= field.start && pos < field.start + field.length) return &field;
    }
    return nullptr;
}

// The order of the tests matters: a character equal to the literal at the cursor steps over it
// before it could be taken as a digit for the next field.
bool MaskEngine::Type(std::size_t& cursor, char ch) {
    std::size_t pos = std::min(cursor, Size());
    if (IsLiteral(pos) && slots_[pos].literal == ch) {
        cursor = pos + 1;
        return true;
    }
    while (IsLiteral(pos)) ++pos;
    if (pos >= Size()) return false;
    if (IsDigit(ch)) {
        chars_[pos] = ch;
        cursor = pos + 1;
        return true;
    }
    const Field* field = FieldAt(pos);
    if (field && !field->literalsAfter.empty() && field->literalsAfter[0] == ch) {
        // Lands just behind the first closing literal. In "90h 90m" with the cursor at 1, typing
        // "h" moves it to 3 and leaves position 1 as it was.
        cursor = field->start + field->length + 1;
        return true;
    }
    return false;
}

// Walks back over literals without changing them: in "90h 90m", a cursor at 4 empties position 1
// and ends there. With no edit position before it, the cursor stays put.
bool MaskEngine::Backspace(std::size_t& cursor) {
    std::size_t pos = std::min(cursor, Size());
    while (pos > 0) {
        --pos;
        if (!IsLiteral(pos)) {
            chars_[pos] = kEmpty;
            cursor = pos;
            return true;
        }
    }
    return false;
}

bool MaskEngine::Delete(std::size_t cursor) {
    std::size_t pos = std::min(cursor, Size());
    while (IsLiteral(pos)) ++pos;
    const Field* field = FieldAt(pos);
    if (!field) return false;
    const std::size_t end = field->start + field->length;
    // Stops at the field's end, so digits of later fields never move across a literal. Deleting at
    // the front of "12" leaves "2" and an empty place.
    for (std::size_t k = pos; k + 1 < end; ++k) chars_[k] = chars_[k + 1];
    chars_[end - 1] = kEmpty;
    return true;
}

// Leaves literals standing, which keeps chars_ in step with slots_.
void MaskEngine::Erase(std::size_t from, std::size_t to) {
    to = std::min(to, Size());
    for (std::size_t pos = from; pos < to; ++pos) {
        if (!IsLiteral(pos)) chars_[pos] = kEmpty;
    }
}

}  // namespace vel
