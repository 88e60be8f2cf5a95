// What assistive technology reads of the main window, its dialogs, the tray menu
// and the away box, asked in-process; and how often the status panel's changes
// are announced while a session counts.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/AccessibleListening.h"
#include "ui/AwayBox.h"
#include "ui/MaskEdit.h"
#include "ui/StatusPanelAccessible.h"
#include "ui/TrayPresence.h"
#include "ui/VelFormAbout.h"
#include "ui/VelFormProjectName.h"
#include "ui/VelFormSession.h"
#include "ui/VelSettings.h"

namespace vel::test {
namespace {

// Reads the window, its dialogs, the tray menu and the away box through Qt's accessibility
// interfaces, as a screen reader would, and compares names, roles, states and text with what is on
// show. To count announcements, Listen points the global list at the fixture's own vector and
// registers Hear, which appends the events it is given; PanelAnnouncements then counts those about
// the status panel. Tests let time pass with Tick, which moves the clock, runs the timer's handler
// and then lets queued events through. The fixture's destructor undoes the registration, since the
// global outlives the test.
struct Heard {
    QAccessible::Event Type;
    QObject* Object;
};
std::vector<Heard>* heard = nullptr;

// A plain function has no fixture to write to, hence the global list; while that is null, events
// are dropped. The type and object are copied out because the event belongs to its sender. The
// object pointer is kept for comparing, not for use.
void Hear(QAccessibleEvent& event) {
    if (heard) heard->push_back({event.type(), event.object()});
}

// Qt keeps and frees the interface, so callers must not delete it.
QAccessibleInterface* Of(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Every control the keyboard can reach has a role and a name.
void ExpectEveryFocusableNamed(QWidget& form) {
    int seen = 0;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        // A widget with a focus proxy hands the focus on to another widget, so its own name is not
        // the one met by keyboard.
        if (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy()) continue;
        // The parts Qt builds inside a control (a spin box's edit, a view's port) are read with it.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        SCOPED_TRACE(widget->objectName().toStdString());
        QAccessibleInterface* iface = Of(widget);
        // Leaves this helper only; the calling test goes on with its next line.
        ASSERT_NE(iface, nullptr);
        EXPECT_NE(iface->role(), QAccessible::NoRole);
        // Trimmed, so that a name made of blanks counts as missing.
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty());
        ++seen;
    }
    // Without this, a form whose widgets were all skipped would pass unchecked.
    EXPECT_GT(seen, 0);
}

class MainFormAccessibleTest : public MainFormTest {
protected:
    std::vector<Heard> events;

    // The events vector is destroyed right after this body, before the base class's members. Both
    // pointers are taken back first, or a late event would be written into a dead vector.
    ~MainFormAccessibleTest() override {
        SetAccessibilityHearerForTests(nullptr);
        heard = nullptr;
    }
    // Called after CreateShown, so that events from building the window are not counted.
    void Listen() {
        heard = &events;
        SetAccessibilityHearerForTests(&Hear);
    }
    QString Name(const char* control) const {
        return Of(Find<QWidget>(control))->text(QAccessible::Name);
    }
    QTextEdit* Panel() const { return Find<QTextEdit>("RichEdit"); }
    // Goes through the text interface rather than the widget. The fallback text makes a missing
    // interface show up as a readable mismatch instead of a null access.
    QString PanelText() const {
        QAccessibleTextInterface* text = Of(Panel())->textInterface();
        return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
    }
    // The panel's text changes that went out.
    int PanelAnnouncements() const {
        int n = 0;
        for (const Heard& h : events) {
            // Adds 0 or 1 for each event. A change sent as a removal plus an insertion would count
            // 2, so an expected 1 also means a single event.
            n += h.Object == Panel() &&
                 (h.Type == QAccessible::TextUpdated || h.Type == QAccessible::TextInserted ||
                  h.Type == QAccessible::TextRemoved);
        }
        return n;
    }
    void Tick(double seconds) {
        clock.AdvanceSeconds(seconds);
        form->TimerTimer();
        // Lets work queued by the tick run before a test counts or reads anything.
        QApplication::processEvents();
    }
};

TEST_F(MainFormAccessibleTest, FieldsAndListsAreNamedByTheLabelInFrontOfThem) {
    WriteProject("Alpha", {{kNow - 1, kOneHour}});
    WriteSettings(QuietSettings("Alpha"));
    CreateShown();
    EXPECT_EQ(Name("ProjectList"), "Projects");
    EXPECT_EQ(Find<QLabel>("LabelProjects")->buddy(), Find<QWidget>("ProjectList"));
    EXPECT_EQ(Name("GridSessions"), "Previous sessions");
    EXPECT_EQ(Name("ButtonBeginEnd"), "Begin new session");  // the caption, without its "&"
    EXPECT_EQ(Name("ButtonMoreLess"), "All sessions >>");
    ExpectEveryFocusableNamed(*form);

    // The dialog is read without being shown, so neither callback has to do real work.
    TFormProjectName projectName([](const std::string&) { return false; },
                                 [](const std::string&) { return std::string(); });
    EXPECT_EQ(Of(projectName.EditName)->text(QAccessible::Name), "Project name");
    EXPECT_EQ(projectName.LabelName->buddy(), projectName.EditName);
    ExpectEveryFocusableNamed(projectName);

    TFormSession session(clock, DefaultFormatSettings());
    EXPECT_EQ(Of(session.EditBegin)->text(QAccessible::Name), "Session begin");
    EXPECT_EQ(Of(session.EditLength)->text(QAccessible::Name), "Session length");
    EXPECT_EQ(Of(session.ButtonOK)->text(QAccessible::Name), "OK");
    ExpectEveryFocusableNamed(session);

    TSettings settings = QuietSettings();
    TFormSettings dialog(settings, [] {});
    EXPECT_EQ(Of(dialog.EditAwayMinutes)->text(QAccessible::Name),
              "Ask when I was away for more than");
    EXPECT_EQ(Of(dialog.EditAwayMinutes)->text(QAccessible::Description), "minutes");
    ExpectEveryFocusableNamed(dialog);

    TFormAbout about;
    ExpectEveryFocusableNamed(about);
}

TEST_F(MainFormAccessibleTest, ThePanelIsAReadOnlyTextNamedStatusWithItsFourLines) {
    WriteProject("Alpha", {{kNow - 1, kOneHour}, {kNow - 2, 2 * kOneHour}});
    WriteSettings(QuietSettings("Alpha"));
    CreateShown();
    QAccessibleInterface* panel = Of(Panel());
    // The role does not tell a read-only text from one that can be typed in; the states that
    // follow do.
    EXPECT_EQ(panel->role(), QAccessible::EditableText);
    EXPECT_EQ(panel->text(QAccessible::Name), "Status");
    EXPECT_TRUE(panel->state().readOnly);
    EXPECT_FALSE(panel->state().editable);
    EXPECT_FALSE(panel->state().disabled);   // disabled only to keep the mouse out
    EXPECT_FALSE(panel->state().focusable);  // no tab stop, as laid out
    EXPECT_EQ(PanelText(),
              "Project: Alpha\nProject total work time: 3h 0m 0s\nCurrent session begin: "
              "\nCurrent session length: ");
    EXPECT_EQ(panel->text(QAccessible::Value), PanelText());
    EXPECT_EQ(PanelText(), Panel()->document()->toPlainText());  // as shown

    Click("ButtonBeginEnd");
    Tick(5);
    EXPECT_TRUE(PanelText().endsWith("Current session length: 0h 0m 5s"))
        << PanelText().toStdString();
    // The stored 1 h and 2 h plus the 5 s now running.
    EXPECT_TRUE(PanelText().contains("Project total work time: 3h 0m 5s"));
    // Each line's place on the screen lies within the panel.
    QAccessibleTextInterface* text = panel->textInterface();
    // The rectangle is in screen coordinates, like the panel's own. Asking for the offset at its
    // centre must lead back to character 0.
    const QRect first = text->characterRect(0);
    EXPECT_TRUE(panel->rect().contains(first.center())) << first.x() << "," << first.y();
    EXPECT_EQ(text->offsetAtPoint(first.center()), 0);
}

TEST_F(MainFormAccessibleTest, WhileCountingThePanelIsAnnouncedAtMostOnceAMinute) {
    WriteProject("Alpha", {{kNow - 1, kOneHour}});
    WriteSettings(QuietSettings("Alpha"));
    CreateShown();
    Listen();
    Of(Panel());  // the announcements begin with the panel's interface

    Click("ButtonBeginEnd");
    QApplication::processEvents();
    EXPECT_EQ(PanelAnnouncements(), 1);  // the begin and the running length, at once
    // Starting from 1 makes one tick fewer than the interval, so the count must still be 1. The
    // single tick after the loop completes the interval and brings the second announcement.
    for (int second = 1; second < kStatusAnnouncementSeconds; ++second) Tick(1);
    EXPECT_EQ(PanelAnnouncements(), 1) << "the ticks of the first minute";
    Tick(1);
    EXPECT_EQ(PanelAnnouncements(), 2) << "a minute after the last one";
    Tick(1);
    EXPECT_EQ(PanelAnnouncements(), 2);

    // Ending changes more than the lengths: told at once.
    Click("ButtonBeginEnd");
    QApplication::processEvents();
    // Just one second after the second announcement: the interval holds back changes of the
    // running lengths, not the end of a session.
    EXPECT_EQ(PanelAnnouncements(), 3);
    EXPECT_TRUE(PanelText().endsWith("Current session length: "));
}

TEST_F(MainFormAccessibleTest, NoOneListeningNothingIsAnnounced) {
    WriteProject("Alpha", {{kNow - 1, kOneHour}});
    WriteSettings(QuietSettings("Alpha"));
    CreateShown();
    heard = &events;  // yet no hearer: no one listens
    // Stops the test if something is listening after all, since the expected 0 holds only for
    // nobody listening.
    ASSERT_FALSE(AccessibilityListens());
    Click("ButtonBeginEnd");
    // Three full intervals, long enough for several announcements if the interval alone decided.
    for (int second = 0; second < 3 * kStatusAnnouncementSeconds; ++second) Tick(1);
    EXPECT_EQ(PanelAnnouncements(), 0);
}

TEST_F(MainFormAccessibleTest, TrayMenuItemsAndTheAwayBoxReadAsTheyShow) {
    WriteProject("Alpha", {{kNow - 1, kOneHour}});
    WriteSettings(QuietSettings("Alpha"));
    CreateShown();
    // Comes before the reading, so that the items belong to the idle window just opened.
    form->Tray().RefreshMenu();
    QStringList names;
    QAccessibleInterface* menu = Of(&form->Tray().Menu());
    for (int i = 0; i < menu->childCount(); ++i) {
        // Separators are children too, with another role. They are left out here and again by
        // isSeparator below, so the two lists match item by item and in order.
        if (menu->child(i)->role() == QAccessible::MenuItem)
            names << menu->child(i)->text(QAccessible::Name);
    }
    QStringList shown;
    for (QAction* action : form->Tray().Menu().actions())
        if (!action->isSeparator()) shown << action->text();
    EXPECT_EQ(names, shown);
    EXPECT_TRUE(names.contains("Begin new session"));

    AwayBox box(form.get());
    // Ask returns with the question still open, which lets the texts be read here; hiding the box
    // at the end leaves it unanswered.
    box.Ask("You were away from 10:00:00 to 10:30:00 (0h 30m 0s).");
    EXPECT_EQ(Of(&box)->text(QAccessible::Description),
              "You were away from 10:00:00 to 10:30:00 (0h 30m 0s).");
    EXPECT_EQ(Of(box.LabelAway)->text(QAccessible::Name),
              "You were away from 10:00:00 to 10:30:00 (0h 30m 0s).");
    for (QPushButton* button : {box.ButtonKeep, box.ButtonDiscard, box.ButtonDiscardAndPause})
        EXPECT_EQ(Of(button)->text(QAccessible::Name), button->text());
    box.hide();
}

}  // namespace
}  // namespace vel::test
