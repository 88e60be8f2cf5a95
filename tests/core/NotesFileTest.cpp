#include "core/NotesFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

// 45000.25 as binary64 bits.
const std::string kBegin = "40e5f90800000000";

std::string Record(const std::string& head, const std::string& text) {
    return head + "\n" + text + "\n";
}

TEST(NotesFileTest, RecordsRoundTripThroughTheDocumentedBytes) {
    const std::string thousand4 = [] {
        std::string s;
        for (int i = 0; i < 1000; ++i) s += "\xF0\x9F\x93\x9D";  // a 4-byte character
        return s;
    }();
    const std::vector<NoteRecord> records = {
        {0x40e5f90800000000ull, 0, "fixed the login form"},
        {0x40e5f90800000000ull, 1, "two lines\nand a\ttab"},
        {0x8000000000000000ull, 7, thousand4},
    };
    const std::string bytes = EncodeNotes(records);
    EXPECT_EQ(bytes.substr(0, 11 + 17 + 5), "velnotes 1\n" + kBegin + " 0 20\n");
    const std::vector<NoteRecord> back = DecodeNotes(bytes);
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(back[i].BeginBits, records[i].BeginBits);
        EXPECT_EQ(back[i].Ordinal, records[i].Ordinal);
        EXPECT_EQ(back[i].Text, records[i].Text);
    }
    EXPECT_TRUE(DecodeNotes("velnotes 1\n").empty());
}

TEST(NotesFileTest, AnythingButAWellFormedFileIsRefused) {
    const std::string header = "velnotes 1\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another program's file", "PK\x03\x04 some archive"},
        {"a later version", "velnotes 2\n"},
        {"header without its line end", "velnotes 1"},
        {"head cut short", header + kBegin + " 0"},
        {"record without its line end", header + kBegin + " 0 4"},
        {"upper-case hex", header + Record("40E5F90800000000 0 4", "word")},
        {"fifteen hex digits", header + Record("40e5f9080000000 0 4", "word")},
        {"ordinal with a sign", header + Record(kBegin + " -1 4", "word")},
        {"ordinal with a leading zero", header + Record(kBegin + " 01 4", "word")},
        {"ordinal past 32 bits", header + Record(kBegin + " 4294967296 4", "word")},
        {"two blanks", header + Record(kBegin + "  0 4", "word")},
        {"empty note", header + Record(kBegin + " 0 0", "")},
        {"length past any note", header + Record(kBegin + " 0 4001", std::string(4001, 'a'))},
        {"length longer than the rest", header + kBegin + " 0 40\nword\n"},
        {"length shorter than the note", header + Record(kBegin + " 0 3", "word")},
        {"note not followed by its line end", header + kBegin + " 0 4\nwordX"},
        {"invalid UTF-8", header + Record(kBegin + " 0 2", "\xC3\x28")},
        {"overlong UTF-8", header + Record(kBegin + " 0 2", "\xC0\xAF")},
        {"a surrogate", header + Record(kBegin + " 0 3", "\xED\xA0\x80")},
        {"a NUL", header + Record(kBegin + " 0 3", std::string("a\0b", 3))},
        {"a carriage return", header + Record(kBegin + " 0 3", "a\rb")},
        {"1001 characters", header + Record(kBegin + " 0 1001", std::string(1001, 'a'))},
        {"one session twice", header + Record(kBegin + " 0 1", "a") + Record(kBegin + " 0 1", "b")},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(DecodeNotes(c.bytes), ENotesFormatError) << c.what;
    }
}

TEST(NotesFileTest, TextIsCleanedAndCheckedAsANote) {
    const struct {
        std::string typed;
        std::string clean;
    } cases[] = {
        {"plain", "plain"},
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
        {std::string("bell\a and NUL\0 go", 17), "bell and NUL go"},
        {"tab\tstays", "tab\tstays"},
        {std::string(1005, 'x'), std::string(1000, 'x')},
        // Cut after whole characters, never inside one.
        {std::string(999, 'x') + "\xC3\xA9\xC3\xA9", std::string(999, 'x') + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanNoteText(c.typed), c.clean);
        EXPECT_EQ(NoteTextProblem(c.clean), "");
    }
    EXPECT_EQ(NoteTextProblem(std::string(1001, 'x')), "A note holds at most 1000 characters.");
    EXPECT_EQ(NoteTextProblem("\xFF"), "A note must be UTF-8 text.");
    EXPECT_NE(NoteTextProblem("a\rb"), "");
}

}  // namespace
}  // namespace vel
