/*
 * Checks how report data is turned into CSV, terminal and iCalendar text. The small encoders are
 * tested first, from tables of input and expected output, then line folding and the time formats,
 * and at the end whole exports made from Report values filled in by hand. Times and lengths are
 * counted in days, so seconds appear as a fraction of 86400. The random tests use fixed seeds, so
 * a failure comes back on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "core/DurationText.h"
#include "report/Export.h"
#include "report/Utf8Text.h"
#include "tests/report/ReportTestSupport.h"

namespace vel::test {
namespace {

// A comma, a quote, CR or LF puts the field in quotes, and quotes inside are doubled: say "hi"
// becomes "say ""hi""". Semicolons, backslashes, outer spaces and non-ASCII letters leave it bare.
TEST(ExportTest, CsvFieldsQuoteOnlyWhatNeedsIt) {
    const struct {
        std::string In, Out;
    } cases[] = {
        {"Alpha", "Alpha"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"semi;colon back\\slash", "semi;colon back\\slash"},
        {"Zürich 東京", "Zürich 東京"},
        {" padded ", " padded "},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvField(c.In), c.Out) << c.In;
}

// Control characters and bytes that are not valid UTF-8 come out as visible escapes, while valid
// text passes. A backslash is doubled so that a name holding the four characters \x1b cannot be
// mistaken for an escaped ESC. The string with a null in it is built with its length, since a
// plain literal would end there.
TEST(ExportTest, TerminalTextShowsWhatATerminalWouldObey) {
    const struct {
        std::string In, Out;
    } cases[] = {
        {"Alpha", "Alpha"},
        {"", ""},
        {"Zürich 東京 😀", "Zürich 東京 😀"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"bell\a del\x7f", "bell\\x07 del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\u009b31m"},                           // C1 control, as UTF-8
        {"nbsp\xc2\xa0ok", "nbsp\xc2\xa0ok"},        // the first character past C1
        {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},  // not UTF-8
        {"raw c1 \x9b", "raw c1 \\x9b"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"cut \xe6\x9d", "cut \\xe6\\x9d"},
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalText(c.In), c.Out) << c.In;
}

// Commas, semicolons and backslashes get a backslash; LF, CR and the pair CR LF each become one
// \n. Control characters other than tab are dropped. Bytes of invalid UTF-8 are replaced one by
// one with U+FFFD (EF BF BD), so the three bytes of a surrogate give three replacements.
TEST(ExportTest, IcsTextEscapes) {
    const struct {
        std::string In, Out;
    } cases[] = {
        {"Alpha", "Alpha"},
        {"a,b;c\\d", "a\\,b\\;c\\\\d"},
        {"one\ntwo\r\nthree\rfour", "one\\ntwo\\nthree\\nfour"},
        {"tab\tkept", "tab\tkept"},
        {std::string("bell\x07 and del\x7f", 14), "bell and del"},
        {"Zürich 東京 😀", "Zürich 東京 😀"},
        {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE6\x9D", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\"quotes\" stay", "\"quotes\" stay"},
    };
    for (const auto& c : cases) EXPECT_EQ(IcsText(c.In), c.Out) << c.In;
}

// Lines of at most 75 octets, continuations begun with one space, no UTF-8 sequence
// cut, and unfolding gives the line back.
TEST(ExportTest, FoldingKeepsSequencesWhole) {
    std::mt19937 random(5);
    // Pieces of one, two, three and four bytes, so that the 75-octet limit falls inside sequences
    // of different lengths. The space checks that unfolding takes off just the one space folding
    // added.
    const std::string pieces[] = {"a", "é", "東", "😀", ",", " "};
    for (int n = 0; n < 400; ++n) {
        std::string line = "SUMMARY:";
        const int count = static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) line += pieces[random() % 6];
        const std::string folded = FoldIcsLine(line);
        // Keeps the subtraction in the next line from wrapping below zero.
        ASSERT_GE(folded.size(), 2u);
        ASSERT_EQ(folded.substr(folded.size() - 2), "\r\n");
        std::string unfolded;
        std::size_t start = 0;
        bool first = true;
        while (start < folded.size()) {
            const std::size_t end = folded.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            std::string part = folded.substr(start, end - start);
            // Measured before the leading space is removed, so a continuation has room for 74
            // octets of content.
            EXPECT_LE(part.size(), 75u) << line;
            if (!first) {
                ASSERT_FALSE(part.empty());
                ASSERT_EQ(part[0], ' ');
                part.erase(0, 1);
            }
            // A part never begins with a continuation byte: nothing was cut inside a sequence.
            if (!part.empty()) {
                // Continuation bytes have the top bits 10: in E6 9D B1, 9D & C0 is 80, while the
                // lead byte E6 gives C0.
                EXPECT_NE(static_cast<unsigned char>(part[0]) & 0xC0, 0x80) << line;
            }
            unfolded += part;
            start = end + 2;
            first = false;
        }
        EXPECT_EQ(unfolded, line);
    }
    EXPECT_EQ(FoldIcsLine(std::string(75, 'x')), std::string(75, 'x') + "\r\n");
    EXPECT_EQ(FoldIcsLine(std::string(76, 'x')), std::string(75, 'x') + "\r\n x\r\n");
}

TEST(ExportTest, SecondsAndTimes) {
    EXPECT_EQ(SecondsText(Hours(1)), "3600");
    EXPECT_EQ(SecondsText(0.25 / 86400), "0.25");
    EXPECT_EQ(SecondsText(-1.0 / 86400), "-1");
    EXPECT_EQ(SecondsText(-0.5 / 86400), "-0.5");
    EXPECT_EQ(SecondsText(90061.5 / 86400), "90061.5");
    EXPECT_EQ(IsoLocalText(Local(2026, 12, 21, 9, 5, 7)), "2026-12-21T09:05:07");
    EXPECT_EQ(IcsUtcText(Local(2026, 12, 21, 9, 5, 7)), "20261221T090507Z");
    // Cut to the second as the local times are, also just before midnight.
    EXPECT_EQ(IcsUtcText(Local(2026, 12, 31, 23, 59, 59) + 0.7 / 86400), "20261231T235959Z");
    EXPECT_EQ(IsoLocalText(Local(2026, 12, 31, 23, 59, 59) + 0.7 / 86400), "2026-12-31T23:59:59");
    // A value a hair below the second is that second, as everywhere.
    EXPECT_EQ(IcsUtcText(Local(2026, 12, 21, 9, 5, 7) - 1e-12), "20261221T090507Z");
    // The offset is the local time less the UTC time: 14:00 against 13:00 is +01:00, 08:00 against
    // 13:30 is -05:30. No difference is written +00:00, not Z.
    EXPECT_EQ(IsoOffsetText(Local(2026, 12, 23, 14), Local(2026, 12, 23, 13)),
              "2026-12-23T14:00:00+01:00");
    EXPECT_EQ(IsoOffsetText(Local(2026, 7, 1, 8), Local(2026, 7, 1, 13, 30)),
              "2026-07-01T08:00:00-05:30");
    EXPECT_EQ(IsoOffsetText(Local(2026, 7, 1, 8), Local(2026, 7, 1, 8)),
              "2026-07-01T08:00:00+00:00");
}

TEST(ExportTest, UidsAreStableAndDistinct) {
    const TDateTime begin = Local(2026, 12, 21, 9);
    EXPECT_EQ(SessionUid("Alpha", begin), SessionUid("Alpha", begin));
    // These vary the project, the begin by one millisecond, and the number that tells repeats
    // apart. A set drops equal strings, so a size of four means that all four differ.
    std::set<std::string> uids{SessionUid("Alpha", begin), SessionUid("Beta", begin),
                               SessionUid("Alpha", begin + 1.0 / 86400000),
                               SessionUid("Alpha", begin, 2)};
    EXPECT_EQ(uids.size(), 4u);
    for (const std::string& uid : uids) EXPECT_NE(uid.find("@veltrum"), std::string::npos);
}

TEST(ExportTest, ShortSessionsHaveNoEnd) {
    Report r;
    r.Projects = {"Alpha"};
    ReportSession s;
    s.Begin = Local(2026, 12, 21, 9);
    s.UtcBegin = s.UtcEnd = s.Begin;
    r.Sessions = {s, s};
    r.Sessions[1].Length = Hours(1);
    r.Sessions[1].UtcEnd = s.UtcBegin + Hours(1);
    const std::string ics = SessionsIcs(r, Local(2026, 12, 23, 8));
    // Equal first and last positions mean at most one DTEND; the next check rules out none. Only
    // the second session has an end later than its begin.
    EXPECT_EQ(ics.find("DTEND:"), ics.rfind("DTEND:"));
    EXPECT_NE(ics.find("DTEND:20261221T100000Z"), std::string::npos);
    // The same project and begin twice: two different UIDs.
    const std::size_t first = ics.find("UID:"), second = ics.find("UID:", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(ics.substr(first, ics.find("\r\n", first) - first),
              ics.substr(second, ics.find("\r\n", second) - second));
    EXPECT_NE(ics.find("DTSTAMP:20261223T080000Z"), std::string::npos);
}

// The expected values are those of rounding to the millisecond and then cutting to the second:
// 59.4 gives 59, but 0.9996 becomes 1.000 first and so gives 1, and 3599.9999 gives 3600.
TEST(ExportTest, WholeSecondsAreCutAsTheLengthTextIs) {
    const struct {
        double seconds;
        const char* whole;
        const char* exact;
    } cases[] = {
        {28.003, "28", "28.003"},
        {7200, "7200", "7200.000"},
        {0.9996, "1", "1.000"},
        {59.4, "59", "59.400"},
        {-1, "-1", "-1.000"},
        {0, "0", "0.000"},
        {90061.5, "90061", "90061.500"},
        {3599.9999, "3600", "3600.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WholeSecondsText(c.seconds / 86400), c.whole) << c.seconds;
        EXPECT_EQ(ExactSecondsText(c.seconds / 86400), c.exact) << c.seconds;
    }
    // The same second as the length text over many lengths.
    std::mt19937_64 random(22);
    std::uniform_real_distribution<double> days(0, 40);
    for (int i = 0; i < 20000; ++i) {
        const double length = days(random);
        long long h = 0, m = 0, sec = 0;
        // Hours are not carried into days, so a length of up to 40 days still parses as three
        // numbers.
        ASSERT_EQ(std::sscanf(DurationToStr(length).c_str(), "%lldh %lldm %llds", &h, &m, &sec), 3);
        ASSERT_EQ(WholeSecondsText(length), std::to_string(h * 3600 + m * 60 + sec)) << length;
    }
}

TEST(ExportTest, NotesGoIntoEveryExport) {
    Report r;
    r.Projects = {"Alpha"};
    ReportSession s;
    s.Begin = Local(2026, 12, 23, 14);
    s.UtcBegin = Local(2026, 12, 23, 13);
    s.Length = Hours(2);
    s.End = s.Begin + s.Length;
    s.UtcEnd = s.UtcBegin + s.Length;
    // The note holds a comma, quotes, a line break, a semicolon and a backslash, which the three
    // formats treat differently. The 60 letters push the calendar's description past 75 octets, so
    // it must be folded.
    s.Note = "fixed the login form, \"again\"\nthen; the report\\" + std::string(60, 'x');
    ReportSession plain = s;
    plain.Note.clear();
    r.Sessions = {s, plain};

    EXPECT_EQ(
        SessionsCsv(r),
        "Project,Begin,End,Seconds,Seconds exact,Length,Note\r\n"
        "Alpha,2026-12-23T14:00:00+01:00,2026-12-23T16:00:00+01:00,7200,7200.000,2h 0m 0s,"
        "\"fixed the login form, \"\"again\"\"\nthen; the report\\" +
            std::string(60, 'x') +
            "\"\r\n"
            "Alpha,2026-12-23T14:00:00+01:00,2026-12-23T16:00:00+01:00,7200,7200.000,2h 0m 0s,"
            "\r\n");

    EXPECT_EQ(SessionsText(r),
              "2026-12-23T14:00:00  2026-12-23T16:00:00  2h 0m 0s  Alpha\n"
              "    fixed the login form, \"again\"\n"
              // Shown as a terminal shows names: a backslash doubled.
              "    then; the report\\\\" +
                  std::string(60, 'x') +
                  "\n"
                  "2026-12-23T14:00:00  2026-12-23T16:00:00  2h 0m 0s  Alpha\n");

    // Unfolded, the description is the length, a line break and the note, escaped.
    const std::string ics = SessionsIcs(r, Local(2026, 12, 23, 18));
    std::string unfolded;
    for (std::size_t i = 0; i < ics.size(); ++i) {
        // Skips the three characters of a fold: two here and the third by the loop's own step.
        if (ics.compare(i, 3, "\r\n ") == 0) {
            i += 2;
            continue;
        }
        unfolded += ics[i];
    }
    EXPECT_NE(unfolded.find("DESCRIPTION:2h 0m 0s\\nfixed the login form\\, \"again\"\\nthen\\; "
                            "the report\\\\" +
                            std::string(60, 'x') + "\r\n"),
              std::string::npos)
        << unfolded;
    // The line break right after the length shows that a session without a note gets no empty
    // second line.
    EXPECT_NE(unfolded.find("DESCRIPTION:2h 0m 0s\r\n"), std::string::npos);
    EXPECT_NE(ics.find("DTSTART:20261223T130000Z"), std::string::npos);
}

}  // namespace
}  // namespace vel::test
