/*
 * Shows tracked time as a table and a bar chart and writes the same data out as CSV, iCalendar or
 * PDF. Each view or export starts in BuildFor, which gathers the sessions of this computer, the
 * open project and the shared folder, then turns them into one Report for the chosen range and
 * grouping. Refresh rereads the shared folder and refills the choices before ShowReport fills
 * table, chart and total line; exports build their own Report and leave the shown one alone.
 * Separately, Arrange and FitToScreen lay the window out wide or narrow and keep it within the
 * screen.
 */
#include "ui/report/ReportWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "core/DurationText.h"
#include "platform/Errors.h"
#include "report/Export.h"
#include "report/ProjectFolder.h"
#include "report/Timesheet.h"
#include "report/pdf/TimesheetPdf.h"
#include "storage/Options.h"
#include "ui/AccessibleNames.h"
#include "ui/GuardedConnect.h"
#include "ui/SessionGridAccessible.h"
#include "ui/WindowStyle.h"
#include "ui/report/ReportBarChart.h"

namespace vel {

namespace {

// The constructor sets this as the object name and ShowReportWindow searches for it; if the two
// differed, each call would make another window.
constexpr const char* kWindowName = "ReportWindow";

// The range choices, in the order the list shows them; the last is the custom range.
const struct {
    const char* Text;
    RangePreset Preset;
} kPresets[] = {
    {"This week", RangePreset::ThisWeek},
    {"Last week", RangePreset::LastWeek},
    {"This month", RangePreset::ThisMonth},
    {"Last month", RangePreset::LastMonth},
};
// Index of the "Custom range" entry, added right after the presets, so it must equal the number of
// entries in kPresets. A fifth preset means raising this to 5.
constexpr int kCustomRange = 4;

QDate DateOf(int day) {
    const CivilDate d = DateOfDay(day);
    return QDate(d.Year, d.Month, d.Day);
}

// The flag that TryDayOfDate returns is dropped. The dates come from the two date edits, which are
// limited to 1900-01-01 through 9999-12-31.
int DayOfDate(const QDate& date) {
    int day = 0;
    TryDayOfDate(date.year(), date.month(), date.day(), day);
    return day;
}

// The length is passed along, so the conversion does not stop at a null byte inside the text.
QString FromBytes(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Short labels under the bars: "12-21", "W52", "2026-12".
QString ChartLabel(const ReportGroup& group, Grouping by) {
    // Day and week labels lose their first five characters, the year and its dash: "2026-12-21"
    // becomes "12-21" and "2026-W52" becomes "W52". A label shorter than five characters would
    // make substr throw.
    switch (by) {
        case Grouping::Day:
            return FromBytes(group.Label.substr(5));
        case Grouping::Week:
            return FromBytes(group.Label.substr(5));
        case Grouping::Month:
            return FromBytes(group.Label);
    }
    // Reached only by a value outside the three groupings; it gives an empty label.
    return {};
}

// A row's period: a week or a month with its first and last day, and marked when
// the range takes only part of it.
QString PeriodText(const ReportGroup& group, Grouping by) {
    if (by == Grouping::Day) return FromBytes(group.Label);
    const int start = GroupStart(group.FirstDay, by);
    // From the first of a month, 31 days on always lies in the next month: January 1 leads to
    // February 1, and February 1 to March 3 or 4. GroupStart takes that back to the next month's
    // first day, and one less is this month's last. For weeks the value goes unused.
    const int end = GroupStart(GroupStart(group.FirstDay, by) + 31, by) - 1;
    // A week's end is six days on; a month's the day before the next month's start.
    const int last = by == Grouping::Week ? start + 6 : end;
    // With a range that begins on December 10, December's group has the 10th as its first day
    // while the month starts on the 1st, so the row is marked.
    const bool partial = group.FirstDay != start || group.LastDay != last;
    return FromBytes(group.Label + " (" + DayText(group.FirstDay) + " .. " +
                     DayText(group.LastDay) + ")") +
           (partial ? QStringLiteral(" partial") : QString());
}

// Where each choice and its label go, as (row, label column) when wide and when narrow:
// project, range, grouping, machine, from, to.
const struct {
    // Column is the label's; the field goes into the next one, so six grid columns are in use when
    // wide and four when narrow.
    int Row, Column;
} kChoicePlaces[2][6] = {
    {{0, 0}, {0, 2}, {0, 4}, {1, 0}, {1, 2}, {1, 4}},
    {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 2}},
};

// Takes every item out of a layout; the widgets stay, the layout's own items go.
void Empty(QLayout& layout) {
    // takeAt returns null once the layout is empty, which ends the loop. A nested layout is its
    // own item, so it is emptied before the delete; deleting a widget's item leaves the widget
    // alive under its parent.
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QLayout* inner = item->layout()) Empty(*inner);
        delete item;
    }
}

// Project i's swatch as the chart paints it, in the middle of an icon of the size the
// header draws, so no scaling blurs its stripes.
QIcon SwatchIcon(std::size_t i, int box, int iconSize, qreal scale) {
    // The pixmap is sized in device pixels, while the ratio set next lets the painter work in
    // logical ones. An icon of 16 at scale 1.5 gets 24 by 24 pixels, and a box of 12 is still
    // placed at (16 - 12) / 2 = 2.
    QPixmap pixmap(QSize(iconSize, iconSize) * scale);
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's contents are undefined, so the margin around the swatch has to be cleared.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int at = (iconSize - box) / 2;
    ReportBarChart::PaintProject(painter, QRect(at, at, box, box), i);
    return QIcon(pixmap);
}

// The widest a project's column header grows before its name is elided.
constexpr int kHeaderNameWidth = 140;

// The dialog opens in the home folder with the suggested name filled in. Cancelling gives an empty
// QString and so "", which the exports take as cancelled. encodeName gives the path in the
// encoding Qt uses for file names.
std::string DefaultAskSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& suggestedName) {
    const QString chosen =
        QFileDialog::getSaveFileName(parent, caption, QDir::home().filePath(suggestedName), filter);
    const QByteArray bytes = QFile::encodeName(chosen);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

ReportWindow::ReportWindow(ReportWindowServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    // An unset callback gets the file dialog here, so the exports can call it without testing it.
    if (!services_.AskSaveFileName) services_.AskSaveFileName = DefaultAskSaveFileName;
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("Report"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setSizeGripEnabled(true);
    BuildLayout();
}

// Creates the controls, lays them out, and only then connects the signals, so that filling the
// combo boxes sets off no report. The closing RangeChanged call therefore has to bring the date
// edits in line with the first preset itself.
void ReportWindow::BuildLayout() {
    setFont(FormFont());
    // The buddy is the field that gets the focus when the label's Alt shortcut is pressed.
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setBuddy(buddy);
        return l;
    };

    projectChoice_ = new QComboBox(this);
    projectChoice_->setObjectName(QStringLiteral("ProjectChoice"));
    // Together with the adjust policy this sizes the box for 16 characters whatever the names are,
    // so a long project name does not widen the window.
    projectChoice_->setMinimumContentsLength(16);
    projectChoice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    rangeChoice_ = new QComboBox(this);
    rangeChoice_->setObjectName(QStringLiteral("RangeChoice"));
    // The combo index is used directly as an index into kPresets, so the entries must stay in that
    // order with the custom range last.
    for (const auto& p : kPresets) rangeChoice_->addItem(QString::fromLatin1(p.Text));
    rangeChoice_->addItem(QStringLiteral("Custom range"));

    fromEdit_ = new QDateEdit(this);
    fromEdit_->setObjectName(QStringLiteral("FromEdit"));
    toEdit_ = new QDateEdit(this);
    toEdit_->setObjectName(QStringLiteral("ToEdit"));
    for (QDateEdit* e : {fromEdit_, toEdit_}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        e->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    }

    machineChoice_ = new QComboBox(this);
    machineChoice_->setObjectName(QStringLiteral("MachineChoice"));

    groupChoice_ = new QComboBox(this);
    groupChoice_->setObjectName(QStringLiteral("GroupChoice"));
    // BuildFor casts this index to Grouping, so the entries must follow the order of its values.
    groupChoice_->addItems(
        {QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")});

    // Hidden until FillMachineChoice finds a shared folder active.
    machineLabel_ = label("&Machine:", machineChoice_);
    machineLabel_->hide();
    machineChoice_->hide();
    // Arrange looks up each pair's place by its index here, so this order and that of
    // kChoicePlaces must change together.
    choicePairs_ = {{label("&Project:", projectChoice_), projectChoice_},
                    {label("&Range:", rangeChoice_), rangeChoice_},
                    {label("&Group by:", groupChoice_), groupChoice_},
                    {machineLabel_, machineChoice_},
                    {label("&From:", fromEdit_), fromEdit_},
                    {label("&To:", toEdit_), toEdit_}};
    choices_ = new QGridLayout;

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("TotalsTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setTabKeyNavigation(false);  // Tab leaves the table, as in the other windows
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    table_->setWordWrap(false);

    chart_ = new ReportBarChart(this);
    totalLabel_ = new QLabel(this);
    totalLabel_->setObjectName(QStringLiteral("TotalLabel"));

    buttonTotalsCsv_ = new QPushButton(QStringLiteral("Totals as &CSV..."), this);
    buttonTotalsCsv_->setObjectName(QStringLiteral("ButtonTotalsCsv"));
    buttonSessionsCsv_ = new QPushButton(QStringLiteral("&Sessions as CSV..."), this);
    buttonSessionsCsv_->setObjectName(QStringLiteral("ButtonSessionsCsv"));
    buttonCalendar_ = new QPushButton(QStringLiteral("&iCalendar..."), this);
    buttonCalendar_->setObjectName(QStringLiteral("ButtonCalendar"));
    buttonTimesheet_ = new QPushButton(QStringLiteral("Ti&mesheet..."), this);
    buttonTimesheet_->setObjectName(QStringLiteral("ButtonTimesheet"));
    buttonRefresh_ = new QPushButton(QStringLiteral("R&efresh"), this);
    buttonRefresh_->setObjectName(QStringLiteral("ButtonRefresh"));
    buttonClose_ = new QPushButton(QStringLiteral("Close"), this);
    buttonClose_->setObjectName(QStringLiteral("ButtonClose"));
    // Push buttons in a QDialog are auto-default, and the one with the focus would take over the
    // Enter key. Turning that off leaves Close as the default button.
    for (QPushButton* b : {buttonTotalsCsv_, buttonSessionsCsv_, buttonCalendar_, buttonTimesheet_,
                           buttonRefresh_}) {
        b->setAutoDefault(false);
    }
    buttonClose_->setDefault(true);

    buttonRows_ = new QVBoxLayout;

    auto* page = new QVBoxLayout(this);
    page->addLayout(choices_);
    page->addWidget(table_, 3);
    page->addWidget(chart_, 2);
    page->addWidget(totalLabel_);
    page->addLayout(buttonRows_);
    // Saved before the first Arrange, which writes spacing and margins to the layout on each call
    // and needs these to get back from narrow to wide.
    wideSpacing_ = page->spacing();
    wideMargins_ = page->contentsMargins();
    Arrange(false);
    NameControls(*this);
    MakeTableAccessible(*table_);

    // The controls were created in another order, which Qt would otherwise follow. Each call links
    // one pair, so a new control has to be put into the chain at both its neighbours. Hidden
    // controls are skipped when tabbing.
    setTabOrder(projectChoice_, machineChoice_);
    setTabOrder(machineChoice_, rangeChoice_);
    setTabOrder(rangeChoice_, groupChoice_);
    setTabOrder(groupChoice_, fromEdit_);
    setTabOrder(fromEdit_, toEdit_);
    setTabOrder(toEdit_, table_);
    setTabOrder(table_, buttonTotalsCsv_);
    setTabOrder(buttonTotalsCsv_, buttonSessionsCsv_);
    setTabOrder(buttonSessionsCsv_, buttonCalendar_);
    setTabOrder(buttonCalendar_, buttonTimesheet_);
    setTabOrder(buttonTimesheet_, buttonRefresh_);
    setTabOrder(buttonRefresh_, buttonClose_);

    // activated fires only when the user picks an entry, so clearing and refilling these two lists
    // during Refresh builds no reports. The range and grouping lists are not refilled, so
    // currentIndexChanged will do for them.
    ConnectGuarded(projectChoice_, &QComboBox::activated, this, [this] { ShowReport(); });
    ConnectGuarded(machineChoice_, &QComboBox::activated, this, [this] { ShowReport(); });
    ConnectGuarded(groupChoice_, &QComboBox::currentIndexChanged, this, [this] { ShowReport(); });
    ConnectGuarded(rangeChoice_, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(); });
    for (QDateEdit* e : {fromEdit_, toEdit_}) {
        ConnectGuarded(e, &QDateEdit::dateChanged, this, [this] {
            // RangeChanged sets both dates in turn; without this test each would build a report,
            // the first from a half-changed state.
            if (!settingRange_) ShowReport();
        });
    }
    ConnectGuarded(buttonRefresh_, &QPushButton::clicked, this, [this] { Refresh(); });
    ConnectGuarded(buttonTotalsCsv_, &QPushButton::clicked, this, [this] { ExportTotalsCsv(); });
    ConnectGuarded(buttonTimesheet_, &QPushButton::clicked, this, [this] { ExportTimesheet(); });
    ConnectGuarded(buttonSessionsCsv_, &QPushButton::clicked, this,
                   [this] { ExportSessionsCsv(); });
    ConnectGuarded(buttonCalendar_, &QPushButton::clicked, this, [this] { ExportCalendar(); });
    ConnectGuarded(buttonClose_, &QPushButton::clicked, this, [this] { close(); });

    resize(600, 470);
    // The window is still hidden, so this sets and disables the date edits without building a
    // report; the first one comes with showEvent.
    RangeChanged();
}

void ReportWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimized window is restored. Only
    // a showing by the program itself fits the window and reads the projects again.
    if (event->spontaneous()) return;
    // The native window exists only from the first showing on, so the connection cannot be made in
    // the constructor. The flag keeps later showings from connecting a second time.
    if (windowHandle() && !followsScreen_) {
        followsScreen_ = true;
        // Dragged to another screen: sized for it, but left where the user drops it;
        // queued, after Qt has scaled the window for the new screen.
        connect(
            windowHandle(), &QWindow::screenChanged, this,
            [this] { Guarded([this] { FitToScreen(false); }, this); }, Qt::QueuedConnection);
    }
    FitToScreen();
    Guarded([this] { Refresh(); }, this);
}

void ReportWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // The window manager tells the frame after the showing: fitted again once it is known.
    if (!refitOnFrame_ || !isVisible() || frameGeometry() == geometry()) return;
    // Cleared before fitting, since FitToScreen may move the window and so come back here.
    refitOnFrame_ = false;
    // Fits again only if the guess was wrong. With no margins known the guess is 0 by 0, so a real
    // frame adding 2 by 30 brings a second fit; had 2 by 30 been guessed, the window would stay
    // put.
    if (frameGeometry().size() - geometry().size() != guessedFrame_) FitToScreen();
}

// Takes both layouts apart and places the same widgets anew, so it can be called any number of
// times and in either direction.
void ReportWindow::Arrange(bool narrow) {
    Empty(*choices_);
    const int k = narrow ? 1 : 0;
    for (std::size_t i = 0; i < choicePairs_.size(); ++i) {
        const auto& place = kChoicePlaces[k][i];
        choices_->addWidget(choicePairs_[i].first, place.Row, place.Column);
        choices_->addWidget(choicePairs_[i].second, place.Row, place.Column + 1);
    }
    // A grid keeps its column stretches when its items are removed, so column 3 would otherwise go
    // on stretching after a change from narrow to wide.
    for (int c = 0; c < 6; ++c) choices_->setColumnStretch(c, 0);
    // The project's field takes what is left, its names being the longest.
    choices_->setColumnStretch(1, 1);
    if (narrow) choices_->setColumnStretch(3, 1);

    Empty(*buttonRows_);
    auto* exports = new QHBoxLayout;
    for (QPushButton* b : {buttonTotalsCsv_, buttonSessionsCsv_, buttonCalendar_, buttonTimesheet_})
        exports->addWidget(b);
    exports->addStretch(1);
    // When wide, this is the same row as the exports, so all six buttons share it. When narrow, it
    // is a second row whose leading stretch pushes Refresh and Close to the right.
    auto* window = narrow ? new QHBoxLayout : exports;
    if (narrow) window->addStretch(1);
    window->addWidget(buttonRefresh_);
    window->addWidget(buttonClose_);
    buttonRows_->addLayout(exports);
    if (narrow) buttonRows_->addLayout(window);
    // A narrow screen is a small one: its rows closer together.
    layout()->setSpacing(narrow ? 4 : wideSpacing_);
    layout()->setContentsMargins(narrow ? QMargins(6, 6, 6, 6) : wideMargins_);
    // FitToScreen reads minimumSizeHint right after this call, so the layout must be recalculated
    // now and not at the next event.
    layout()->invalidate();
    layout()->activate();
}

// Works out the room left inside the frame, picks wide or narrow, resizes, and with place set also
// moves. It may run several times for one showing, as the frame may become known only later.
void ReportWindow::FitToScreen(bool place) {
    const QScreen* shown = screen();
    if (!shown) return;
    const QRect room = shown->availableGeometry();
    // The frame's size, as far as it is known yet; a title bar's worth otherwise.
    const QMargins known = KnownFrameMargins(*this);
    // Its own frame unknown, the size is fitted again once that is told (moveEvent).
    refitOnFrame_ = frameGeometry() == geometry();
    guessedFrame_ = QSize(known.left() + known.right(), known.top() + known.bottom());
    // A pixel more, as a scaled frame may be rounded down to logical pixels.
    const QSize margins =
        known.isNull() ? QSize(8, 32)
                       : QSize(known.left() + known.right() + 1, known.top() + known.bottom() + 1);
    // The largest size the window's contents may have. An available area of 1024 by 768 with the
    // frame unknown leaves 1016 by 736.
    const QSize most = room.size() - margins;
    // Wide is tried first each time, so a window brought from a small screen to a large one gets
    // its wide rows back.
    Arrange(false);
    if (minimumSizeHint().width() > most.width()) Arrange(true);

    // Shrinks to the room, then grows to the layout's minimum, itself capped by the room. With
    // room for 472 by 288 and a minimum of 500 by 250, a window of 600 by 470 becomes 472 by 288.
    // With ample room and a minimum width of 640, it becomes 640 by 470.
    const QSize fitted = size().boundedTo(most).expandedTo(minimumSizeHint().boundedTo(most));
    if (fitted != size()) resize(fitted);
    if (!place) return;
    // Wholly on the screen, title bar first.
    QRect frame(frameGeometry().topLeft(), fitted + margins);
    // Left and top are corrected last, so they win if the frame is larger than the screen. On a
    // screen with right edge 1023, a frame 608 wide at 800 reaches 1407; moving it back to 1023
    // puts its left edge at 416.
    frame.moveRight(std::min(frame.right(), room.right()));
    frame.moveBottom(std::min(frame.bottom(), room.bottom()));
    frame.moveLeft(std::max(frame.left(), room.left()));
    frame.moveTop(std::max(frame.top(), room.top()));
    if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}

// Keeps the date edits in step with the range choice. They are editable only for a custom range,
// and otherwise show the preset's days as of the current time.
void ReportWindow::RangeChanged() {
    const int choice = rangeChoice_->currentIndex();
    const bool custom = choice == kCustomRange;
    fromEdit_->setEnabled(custom);
    toEdit_->setEnabled(custom);
    if (!custom && choice >= 0) {
        // The dates show the preset's days; a custom range starts from them.
        const DayRange r = PresetRange(kPresets[choice].Preset, DayOf(services_.Clock.Now()));
        // Set around both setDate calls, so their dateChanged signals build no report; the single
        // one follows below.
        settingRange_ = true;
        fromEdit_->setDate(DateOf(r.FirstDay));
        toEdit_->setDate(DateOf(r.LastDay));
        settingRange_ = false;
    }
    // While hidden nothing is built, as showEvent refreshes anyway.
    if (isVisible()) ShowReport();
}

// A preset is worked out from the clock at each call and not read from the date edits, so a report
// made after midnight uses the new day. A custom range is returned as entered, even with its first
// day after its last; ShowReport has a message for that.
DayRange ReportWindow::ChosenRange() const {
    const int choice = rangeChoice_->currentIndex();
    if (choice >= 0 && choice < kCustomRange) {
        return PresetRange(kPresets[choice].Preset, DayOf(services_.Clock.Now()));
    }
    return {DayOfDate(fromEdit_->date()), DayOfDate(toEdit_->date())};
}

void ReportWindow::FillProjectChoice(const std::vector<std::string>& names) {
    const QString kept =
        projectChoice_->currentIndex() > 0 ? projectChoice_->currentText() : QString();
    // The item data holds the name's raw bytes. The selection is matched by these and not by the
    // displayed text, in which bytes that are not valid UTF-8 would have been replaced.
    const QByteArray keptBytes = projectChoice_->currentData().toByteArray();
    projectChoice_->clear();
    projectChoice_->addItem(QStringLiteral("All projects"));
    for (const std::string& n : names) {
        projectChoice_->addItem(FromBytes(n),
                                QByteArray(n.data(), static_cast<qsizetype>(n.size())));
    }
    if (!kept.isEmpty()) {
        // A project that is gone from the new list falls back to "All projects".
        const int again = projectChoice_->findData(keptBytes);
        projectChoice_->setCurrentIndex(again >= 0 ? again : 0);
    }
}

std::vector<std::string> ReportWindow::ChosenProjects(const std::vector<std::string>& all) const {
    // Index 0 is "All projects" and -1 an empty list; both mean no restriction.
    if (projectChoice_->currentIndex() <= 0) return all;
    const QByteArray bytes = projectChoice_->currentData().toByteArray();
    // Returned without looking it up in all, so the name may belong to a project that exists only
    // on another machine. BuildFor has to cope with that.
    return {std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
}

bool ReportWindow::MachineChosen(const MachineOfProject& machine) const {
    // Also covers the list being empty, index -1, as it is without a shared folder: then every
    // machine counts as chosen.
    if (machineChoice_->currentIndex() <= 0) return true;
    return machineChoice_->currentData().toString().toStdString() == machine.Id;
}

// Gathers this computer's projects first, then those of other machines, in two parallel vectors:
// machines[i] tells where projects[i] comes from. Each path that adds to one must add to the
// other, or sessions would be credited to the wrong machine.
Report ReportWindow::BuildFor(bool withSessions) const {
    // One listing of the folder names every project and its file.
    std::vector<ListedProject> listed;
    try {
        listed = ListReportableProjects(services_.Files, services_.AppDir);
    } catch (const EFolderReadError&) {
        // No project to show, as the project choice shows none.
    }
    std::vector<std::string> names;
    for (const ListedProject& p : listed) names.push_back(p.Name);
    const ProjectSessions open =
        services_.OpenProject ? services_.OpenProject() : ProjectSessions{};
    // An open project without a file in the listing is still reported; the names are sorted again
    // to keep their order.
    if (!open.Name.empty() && std::find(names.begin(), names.end(), open.Name) == names.end()) {
        names.push_back(open.Name);
        std::sort(names.begin(), names.end());
    }
    std::vector<LoadedProject> loaded;
    std::vector<ProjectSessions> projects;
    std::vector<MachineOfProject> machines;
    const bool all = projectChoice_->currentIndex() <= 0;
    const std::vector<std::string> chosen = ChosenProjects(names);
    // The Notes pointers set below point into loaded, so it must not reallocate while it grows. At
    // most one project is added per chosen name, so this reservation is enough.
    loaded.reserve(chosen.size());
    for (const std::string& n : chosen) {
        if (!shared_.Active || MachineChosen(shared_.Local)) {
            // A binary search, which relies on the listing being sorted by name in the same byte
            // order.
            const auto it = std::lower_bound(
                listed.begin(), listed.end(), n,
                [](const ListedProject& p, const std::string& name) { return p.Name < name; });
            // The open project comes from the main window and not from its file, so the running
            // session counts up to now.
            if (n == open.Name) {
                projects.push_back(open);
            } else if (it != listed.end() && it->Name == n) {
                loaded.push_back(LoadProjectForReport(*it));
                projects.push_back({loaded.back().Name, loaded.back().Sessions});
                projects.back().Notes = &loaded.back().Notes;
            } else if (shared_.Active) {
                continue;  // only on another machine
            } else {
                // Without a shared folder, a chosen name that the listing lacks is loaded by name.
                loaded.push_back(LoadProjectForReport(services_.Files, services_.AppDir, n));
                projects.push_back({loaded.back().Name, loaded.back().Sessions});
                projects.back().Notes = &loaded.back().Notes;
            }
            machines.push_back(shared_.Local);
        }
    }
    for (std::size_t p = 0; p < shared_.Projects.size(); ++p) {
        const LoadedProject& other = shared_.Projects[p];
        if (!MachineChosen(shared_.Machines[p])) continue;
        // With all projects chosen, the chosen names are only those of this computer; testing
        // against them would drop projects that exist solely on other machines.
        if (!all && std::find(chosen.begin(), chosen.end(), other.Name) == chosen.end()) continue;
        projects.push_back({other.Name, other.Sessions});
        // Points into shared_, which this const method leaves unchanged, so the pointer holds
        // while the report is built.
        projects.back().Notes = &other.Notes;
        machines.push_back(shared_.Machines[p]);
    }
    ReportRequest request;
    request.Range = ChosenRange();
    // An index of -1, no selection, is taken as the first grouping.
    request.By = static_cast<Grouping>(std::max(0, groupChoice_->currentIndex()));
    request.WithSessions = withSessions;
    Report report = BuildReport(projects, request, services_.OffsetAt);
    if (shared_.Active) MergeProjectsByName(report, machines);
    return report;
}

void ReportWindow::FillMachineChoice() {
    // The machine's Id is remembered, since a label may change or occur twice. It is empty for
    // "All machines", whose entry carries no data.
    const QString kept = machineChoice_->currentData().toString();
    machineChoice_->clear();
    machineLabel_->setVisible(shared_.Active);
    machineChoice_->setVisible(shared_.Active);
    // Leaves the list empty, which MachineChosen reads as no restriction.
    if (!shared_.Active) return;
    machineChoice_->addItem(QStringLiteral("All machines"));
    machineChoice_->addItem(FromBytes(shared_.Local.Label) + QStringLiteral(" (this computer)"),
                            QString::fromStdString(shared_.Local.Id));
    std::vector<MachineOfProject> others;
    for (const MachineOfProject& m : shared_.Machines) {
        // shared_ has one machine entry per project, so a machine with three projects appears
        // three times. Only its first entry is kept, and its label is the one shown.
        if (std::none_of(others.begin(), others.end(),
                         [&](const MachineOfProject& o) { return o.Id == m.Id; })) {
            others.push_back(m);
        }
    }
    for (const MachineOfProject& m : others) {
        machineChoice_->addItem(FromBytes(m.Label), QString::fromStdString(m.Id));
    }
    const int again = kept.isEmpty() ? 0 : machineChoice_->findData(kept);
    machineChoice_->setCurrentIndex(again >= 0 ? again : 0);
}

// The shared folder is read first, because both the machine list and the project names draw on it.
// The choices are refilled before ShowReport, which reads them through BuildFor.
void ReportWindow::Refresh() {
    shared_ = LoadSharedFolderProjects(services_.Files, services_.AppDir);
    FillMachineChoice();
    std::vector<std::string> names = ReportableProjects(services_.Files, services_.AppDir);
    for (const LoadedProject& other : shared_.Projects) names.push_back(other.Name);
    // unique removes only neighbouring duplicates, so the names must be sorted first: "a", "b"
    // from here and "a" from elsewhere become "a", "a", "b" and then "a", "b".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const ProjectSessions open =
        services_.OpenProject ? services_.OpenProject() : ProjectSessions{};
    if (!open.Name.empty() && std::find(names.begin(), names.end(), open.Name) == names.end()) {
        names.push_back(open.Name);
        std::sort(names.begin(), names.end());
    }
    FillProjectChoice(names);
    // The presets move with the day.
    if (rangeChoice_->currentIndex() != kCustomRange) RangeChanged();
    ShowReport();
}

void ReportWindow::ShowReport() {
    // Built in full before anything shown is touched, so an exception while loading leaves
    // report_, table and chart as they were.
    Report report = BuildFor(false);
    report_ = std::move(report);

    // With a single project its column would only repeat the total, so project columns appear from
    // two projects on.
    const bool several = report_.Projects.size() > 1;
    QStringList headers{QStringLiteral("Period"), QStringLiteral("Total")};
    if (several) {
        for (const std::string& p : report_.Projects) headers << FromBytes(p);
    }
    table_->clear();
    table_->setColumnCount(headers.size());
    table_->setHorizontalHeaderLabels(headers);
    // A long name is elided, so it pushes no other column out of sight; its whole
    // text is the header's tooltip.
    const QFontMetrics headerMetrics(table_->horizontalHeader()->font());
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, table_);
    // The swatch follows the header's text height, but stays at least 10 and at most the icon
    // size. With icons of 16, a text height of 15 gives 11 and one of 30 gives 16.
    const int box = std::min(iconSize, std::max(10, headerMetrics.height() - 4));
    // Columns 0 and 1 are period and total, so column c belongs to project c - 2. SwatchIcon gets
    // that same index, which picks the project's colour.
    for (int c = 2; c < headers.size(); ++c) {
        QTableWidgetItem* item = table_->horizontalHeaderItem(c);
        item->setText(headerMetrics.elidedText(headers[c], Qt::ElideRight, kHeaderNameWidth));
        item->setToolTip(headers[c]);
        // The header tells the project's colour also where the chart's legend has no room.
        item->setIcon(
            SwatchIcon(static_cast<std::size_t>(c - 2), box, iconSize, devicePixelRatioF()));
    }
    // One row more than there are groups, for the totals at the bottom.
    table_->setRowCount(static_cast<int>(report_.Groups.size()) + 1);
    const auto cell = [this](int row, int column, const QString& text, bool right) {
        auto* item = new QTableWidgetItem(text);
        if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of the item and deletes it at the next clear.
        table_->setItem(row, column, item);
    };
    int row = 0;
    std::vector<ReportBarChart::Bar> bars;
    for (const ReportGroup& g : report_.Groups) {
        cell(row, 0, PeriodText(g, report_.By), false);
        cell(row, 1, FromBytes(DurationToStr(g.Total)), true);
        if (several) {
            for (std::size_t p = 0; p < g.PerProject.size(); ++p) {
                cell(row, 2 + static_cast<int>(p), FromBytes(DurationToStr(g.PerProject[p])), true);
            }
        }
        std::vector<double> parts;
        // Durations are fractions of a day and the chart gets hours: 0.0625 becomes 1.5.
        for (double d : g.PerProject) parts.push_back(d * 24);
        bars.push_back({ChartLabel(g, report_.By), g.Total * 24, std::move(parts)});
        ++row;
    }
    // After the loop row equals the number of groups, which is the extra last row.
    cell(row, 0, QStringLiteral("Total"), false);
    cell(row, 1, FromBytes(DurationToStr(report_.Total)), true);
    if (several) {
        for (std::size_t p = 0; p < report_.ProjectTotals.size(); ++p) {
            cell(row, 2 + static_cast<int>(p), FromBytes(DurationToStr(report_.ProjectTotals[p])),
                 true);
        }
    }
    QFont bold = table_->font();
    bold.setBold(true);
    for (int c = 0; c < table_->columnCount(); ++c) {
        // item returns null for a cell that was never set, hence the test.
        if (QTableWidgetItem* item = table_->item(row, c)) item->setFont(bold);
    }
    // Comes after the bold font is set, as bold totals can be wider than the cells above them.
    table_->resizeColumnsToContents();
    QStringList projectNames;
    for (const std::string& p : report_.Projects) projectNames << FromBytes(p);
    chart_->SetProjects(projectNames);
    chart_->SetBars(std::move(bars));

    QString total = QStringLiteral("%1 to %2: %3")
                        .arg(FromBytes(DayText(report_.Range.FirstDay)),
                             FromBytes(DayText(report_.Range.LastDay)),
                             FromBytes(DurationToStr(report_.Total)));
    // The two messages exclude each other: this one needs a range with days in it, the next one a
    // range without. The notes on left-out data are appended to whichever text results.
    if (report_.Total == 0 && !report_.Range.Empty())
        total = QStringLiteral("No sessions in this range");
    if (report_.Range.Empty())
        total = QStringLiteral("The range has no days: the first day lies after the last.");
    if (report_.LeftOut > 0) {
        total += QStringLiteral("  (%1 damaged session(s) left out)").arg(report_.LeftOut);
    }
    if (!shared_.Messages.empty()) {
        total += QStringLiteral("  (%1 file(s) of other machines left out)")
                     .arg(static_cast<int>(shared_.Messages.size()));
    }
    // The total line gives only the number of files left out; the reasons go into its tooltip, one
    // per line. Without messages the text is empty, which also clears the tooltip of an earlier
    // report.
    QString why;
    for (const std::string& m : shared_.Messages) why += FromBytes(m) + QLatin1Char('\n');
    totalLabel_->setToolTip(why.trimmed());
    totalLabel_->setText(total);
}

bool ReportWindow::Export(const QString& caption, const QString& filter, const QString& extension,
                          const std::function<std::string(const Report&)>& write,
                          bool withSessions) {
    // report_ cannot be reused, as ShowReport builds it without sessions. Building before the
    // dialog opens also means that a project that cannot be read fails the export before the user
    // is asked for a name.
    const Report report = BuildFor(withSessions);
    // Each export its own name, so one never offers to write over another.
    const QString suggested =
        QStringLiteral("veltrum-%1-%2-%3.%4")
            .arg(withSessions ? QStringLiteral("sessions") : QStringLiteral("totals"),
                 FromBytes(DayText(report.Range.FirstDay)),
                 FromBytes(DayText(report.Range.LastDay)), extension);
    const std::string path = services_.AskSaveFileName(this, caption, filter, suggested);
    if (path.empty()) return false;
    // The whole content is produced before ReplaceContents is called, so an exception in write
    // leaves an existing file untouched.
    services_.Files.ReplaceContents(path, write(report));
    return true;
}

bool ReportWindow::ExportTotalsCsv() {
    return Export(QStringLiteral("Export totals as CSV"), QStringLiteral("CSV files (*.csv)"),
                  QStringLiteral("csv"), TotalsCsv, false);
}

bool ReportWindow::ExportSessionsCsv() {
    return Export(QStringLiteral("Export sessions as CSV"), QStringLiteral("CSV files (*.csv)"),
                  QStringLiteral("csv"), SessionsCsv, true);
}

bool ReportWindow::ExportCalendar() {
    const TDateTime now = services_.Clock.Now();
    // The export gets the current moment in UTC, converted with the offset that applies today; a
    // timeline covering just today is enough for that. It is fixed before the dialog opens, so the
    // time spent there does not count.
    const double utcNow = LocalTimeline(DayOf(now), DayOf(now), services_.OffsetAt).ToUtc(now);
    return Export(
        QStringLiteral("Export sessions as iCalendar"), QStringLiteral("iCalendar files (*.ics)"),
        QStringLiteral("ics"), [utcNow](const Report& r) { return SessionsIcs(r, utcNow); }, true);
}

// Does not go through Export, since the PDF writer takes the path and writes the file itself
// instead of returning its content.
bool ReportWindow::ExportTimesheet() {
    const Report report = BuildFor(true);
    const QString suggested = QStringLiteral("veltrum-timesheet-%1-%2.pdf")
                                  .arg(FromBytes(DayText(report.Range.FirstDay)),
                                       FromBytes(DayText(report.Range.LastDay)));
    const std::string path =
        services_.AskSaveFileName(this, QStringLiteral("Save timesheet as PDF"),
                                  QStringLiteral("PDF files (*.pdf)"), suggested);
    if (path.empty()) return false;
    const Timesheet sheet =
        BuildTimesheet(report, OptionsStore(services_.Files, services_.AppDir).ReadOptions().Name);
    const Paper paper =
        LocaleUsesLetter(QLocale::system().name().toStdString()) ? Paper::Letter : Paper::A4;
    std::string error;
    // The writer reports failure by its return value and a text; this turns it into an exception,
    // as the callers of the other exports also expect failures to be thrown.
    if (!WriteTimesheetPdf(sheet, path, paper, error)) throw Exception(error);
    return true;
}

// The owner must not be null, as it is searched for an existing window. The services function is
// called only when a window is made, so later calls keep working with the services of the first.
ReportWindow& ShowReportWindow(QWidget* owner,
                               const std::function<ReportWindowServices()>& services) {
    auto* window = owner->findChild<ReportWindow*>(QString::fromLatin1(kWindowName),
                                                   Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new ReportWindow(services(), owner);
        window->setWindowFlag(Qt::Window, true);
    }
    // Either branch reads the projects again: a visible window is refreshed directly, a hidden one
    // through its showEvent. Calling Refresh in both cases would load everything twice.
    if (window->isVisible()) {
        window->Refresh();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
    return *window;
}

}  // namespace vel
