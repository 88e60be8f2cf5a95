/*
 * Checks the step from a report to a timesheet, and from there to HTML, on a report built by hand.
 * TwoProjects supplies that report; a test changes its own copy where needed, passes it to
 * BuildTimesheet and compares the resulting text, since labels, times and totals arrive there
 * already formatted. The last test stands apart and maps locale names to a paper size.
 */
#include "report/Timesheet.h"

#include <gtest/gtest.h>

#include "tests/report/ReportTestSupport.h"

namespace vel::test {
namespace {

// Two projects over a week, grouped by day: one session crosses midnight.
Report TwoProjects() {
    Report r;
    r.By = Grouping::Day;
    r.Range = {Day(2026, 12, 21), Day(2026, 12, 23)};
    r.Projects = {"Alpha", "Beta <&>"};
    for (int d = 0; d < 3; ++d) {
        ReportGroup g;
        g.Label = DayText(r.Range.FirstDay + d);
        g.FirstDay = g.LastDay = r.Range.FirstDay + d;
        // Left at zero although sessions follow, so the totals expected below can only come from
        // the sessions.
        g.PerProject = {0, 0};
        r.Groups.push_back(g);
    }
    const auto session = [&](int project, TDateTime begin, double hours, std::string note) {
        ReportSession s;
        s.Project = project;
        s.Begin = begin;
        s.Length = Hours(hours);
        s.End = begin + s.Length;
        s.Note = std::move(note);
        r.Sessions.push_back(s);
    };
    // Added ahead of the 09:00 session of the same day, so the rows come out right only if they
    // are sorted. It ends at 01:00 on the 22nd.
    session(0, Local(2026, 12, 21, 23), 2, "over midnight");
    session(0, Local(2026, 12, 21, 9), 1, "");
    session(0, Local(2026, 12, 23, 10), 0.5, "a <b>bold</b> claim\nsecond line");
    return r;
}

TEST(TimesheetTest, SessionsGoToTheirBeginsPeriodAndEveryTotalSumsWhatIsAboveIt) {
    const Timesheet sheet = BuildTimesheet(TwoProjects(), "Ada Example");
    EXPECT_EQ(sheet.Title, "Timesheet");
    EXPECT_EQ(sheet.Person, "Ada Example");
    EXPECT_EQ(sheet.Range, "2026-12-21 .. 2026-12-23");
    // Beta has no session: not listed.
    ASSERT_EQ(sheet.Projects.size(), 1u);
    const TimesheetProject& alpha = sheet.Projects[0];
    // Three days but two periods: the 22nd is left out, as no session begins on it, even though
    // one runs into it.
    ASSERT_EQ(alpha.Periods.size(), 2u);
    EXPECT_EQ(alpha.Periods[0].Label, "2026-12-21");
    ASSERT_EQ(alpha.Periods[0].Rows.size(), 2u);
    // In order of their begin within the period.
    EXPECT_EQ(alpha.Periods[0].Rows[0].Begin, "2026-12-21 09:00:00");
    EXPECT_EQ(alpha.Periods[0].Rows[1].End, "2026-12-22 01:00:00");
    EXPECT_EQ(alpha.Periods[0].Rows[1].Note, "over midnight");
    // 1 h + 2 h: the hour after midnight stays with the day the session began.
    EXPECT_EQ(alpha.Periods[0].Total, "3h 0m 0s");
    EXPECT_EQ(alpha.Periods[1].Label, "2026-12-23");
    EXPECT_EQ(alpha.Periods[1].Total, "0h 30m 0s");
    EXPECT_EQ(alpha.Total, "3h 30m 0s");
    EXPECT_EQ(sheet.GrandTotal, "3h 30m 0s");
}

TEST(TimesheetTest, WeeksAreLabelledWithTheirDays) {
    Report r = TwoProjects();
    r.By = Grouping::Week;
    // Stretches the first day's group over the whole range and drops the other two, so all three
    // sessions fall into it.
    r.Groups.resize(1);
    r.Groups[0].Label = "2026-W52";
    r.Groups[0].FirstDay = Day(2026, 12, 21);
    // The range ends on this Wednesday, so the label shows the days covered, not the full calendar
    // week.
    r.Groups[0].LastDay = Day(2026, 12, 23);
    const Timesheet sheet = BuildTimesheet(r, "");
    ASSERT_EQ(sheet.Projects[0].Periods.size(), 1u);
    EXPECT_EQ(sheet.Projects[0].Periods[0].Label, "2026-W52 (2026-12-21 .. 2026-12-23)");
    EXPECT_EQ(sheet.Projects[0].Periods[0].Rows.size(), 3u);
}

TEST(TimesheetTest, HtmlEscapesEveryValueAndKeepsTheNotesLines) {
    Report r = TwoProjects();
    // Only the project changes, so the grand total is still 3h 30m.
    r.Sessions[0].Project = 1;  // Beta <&> now has one
    const std::string html = TimesheetHtml(BuildTimesheet(r, "Zoë \"Z\" <z@example.org>"));
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<h2>Beta &lt;&amp;&gt;</h2>"), std::string::npos);
    EXPECT_NE(html.find("Zoë &quot;Z&quot; &lt;z@example.org&gt;"), std::string::npos);
    // The line break goes into the page as it is; the pre-wrap style checked below makes a browser
    // show it.
    EXPECT_NE(html.find("a &lt;b&gt;bold&lt;/b&gt; claim\nsecond line"), std::string::npos);
    EXPECT_EQ(html.find("<b>bold</b>"), std::string::npos);
    EXPECT_NE(html.find("Grand total: 3h 30m 0s"), std::string::npos);
    EXPECT_NE(html.find("white-space:pre-wrap"), std::string::npos);
}

TEST(TimesheetTest, AnEmptyRangeSaysSo) {
    Report r = TwoProjects();
    // The groups stay, so an empty sheet depends on the sessions alone.
    r.Sessions.clear();
    const Timesheet sheet = BuildTimesheet(r, "");
    EXPECT_TRUE(sheet.Projects.empty());
    EXPECT_EQ(sheet.GrandTotal, "0h 0m 0s");
    EXPECT_NE(TimesheetHtml(sheet).find("No sessions in this range"), std::string::npos);
}

TEST(TimesheetTest, PaperFollowsTheLocale) {
    // The territory decides, not the language: en_US gives Letter and en_GB does not, while fr_CA
    // does even with an encoding and a modifier behind it. Names without a territory, such as "C",
    // do not give Letter.
    const struct {
        const char* locale;
        bool letter;
    } cases[] = {
        {"en_US.UTF-8", true},     {"en_CA", true}, {"es_MX.UTF-8", true}, {"en_GB.UTF-8", false},
        {"de_DE.UTF-8", false},    {"C", false},    {"", false},           {"C.UTF-8", false},
        {"fr_CA.UTF-8@euro", true}};
    for (const auto& c : cases) EXPECT_EQ(LocaleUsesLetter(c.locale), c.letter) << c.locale;
}

}  // namespace
}  // namespace vel::test
