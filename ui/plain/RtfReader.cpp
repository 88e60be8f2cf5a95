/*
 * Reduces RTF to paragraphs made of runs that carry text and a bold flag. Read walks the input
 * once and hands over to Control after a backslash; shown characters from both go through Append.
 * Braces save and restore state_ through groups_, so bold or skipping begun inside a group ends
 * with it.
 */
#include "ui/plain/RtfReader.h"

namespace vel {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct GroupState {
    bool Bold = false;
    bool Skip = false;  // inside the font table or another destination that is not text
};

class Reader {
public:
    // One paragraph exists from the start, because Append writes to the last one; an empty input
    // therefore yields one empty paragraph.
    explicit Reader(std::string_view rtf) : rtf_(rtf) { paragraphs_.emplace_back(); }

    std::vector<RtfParagraph> Read() {
        while (pos_ < rtf_.size()) {
            const char c = rtf_[pos_++];
            switch (c) {
                case '{':
                    // state_ itself is left as it is, so an inner group inherits bold and
                    // skipping.
                    groups_.push_back(state_);
                    break;
                case '}':
                    // A closing brace without an opening one is ignored.
                    if (!groups_.empty()) {
                        state_ = groups_.back();
                        groups_.pop_back();
                    }
                    break;
                case '\\':
                    Control();
                    break;
                case '\r':
                case '\n':
                    break;
                default:
                    Append(c);
            }
        }
        // Moves the result out, so a Reader serves for a single Read.
        return std::move(paragraphs_);
    }

private:
    void Control() {
        if (pos_ >= rtf_.size()) return;
        const char c = rtf_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            if (c == '\\' || c == '{' || c == '}')
                Append(c);
            else if (c == '~')
                Append(' ');
            else if (c == '*')
                state_.Skip = true;
            else if (c == '\r' || c == '\n')
                NewParagraph();
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < rtf_.size() && IsLetter(rtf_[pos_])) ++pos_;
        const std::string_view word = rtf_.substr(start, pos_ - start);
        bool hasParameter = false;
        long parameter = 0;
        bool negative = false;
        // A minus belongs to the parameter only when a digit follows; otherwise it stays in the
        // input as text.
        if (pos_ < rtf_.size() && rtf_[pos_] == '-' && pos_ + 1 < rtf_.size() &&
            IsDigit(rtf_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < rtf_.size() && IsDigit(rtf_[pos_])) {
            hasParameter = true;
            // Growth stops at 9999999 at most, so a long number cannot overflow, while its
            // remaining digits are still consumed.
            if (parameter < 1000000) parameter = parameter * 10 + (rtf_[pos_] - '0');
            ++pos_;
        }
        if (negative) parameter = -parameter;
        // One space after a control word is its delimiter and not text; a second one is shown.
        if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;

        // Whole words are compared, so \pard does not count as \par.
        if (word == "par") {
            NewParagraph();
        } else if (word == "b") {
            // \b and \b1 switch bold on, \b0 switches it off.
            state_.Bold = !hasParameter || parameter != 0;
        } else if (word == "plain") {
            state_.Bold = false;
        } else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" ||
                   word == "info") {
            state_.Skip = true;
        }
        // \rtf1, \pard, \fs16, \f0, \fnil and the rest change nothing that is shown.
    }

    void NewParagraph() {
        if (!state_.Skip) paragraphs_.emplace_back();
    }

    void Append(char c) {
        if (state_.Skip) return;
        RtfParagraph& paragraph = paragraphs_.back();
        // A run begins only when a character arrives with a different weight, so "a\b b\b0 c"
        // gives three runs, and switching bold on and off with nothing between adds none.
        if (paragraph.empty() || paragraph.back().Bold != state_.Bold) {
            paragraph.push_back(RtfRun{std::string(), state_.Bold});
        }
        paragraph.back().Text += c;
    }

    std::string_view rtf_;
    std::size_t pos_ = 0;
    GroupState state_;
    std::vector<GroupState> groups_;
    std::vector<RtfParagraph> paragraphs_;
};

}  // namespace

std::vector<RtfParagraph> ReadRtf(std::string_view rtf) {
    return Reader(rtf).Read();
}

}  // namespace vel
