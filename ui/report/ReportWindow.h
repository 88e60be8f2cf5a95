#pragma once
// The report window: where the time went, per day, ISO week or month, for one
// project or all, over a range; a table of the totals, a bar chart of them, and the
// range out as CSV or iCalendar. It only reads the projects' files.

#include <QDialog>
#include <QMargins>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "report/LocalTimeline.h"
#include "report/Report.h"
#include "report/SharedReport.h"

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vel {

class ReportBarChart;

struct ReportWindowServices {
    FileSystem& Files;
    const vel::Clock& Clock;
    std::string AppDir;  // with its trailing separator
    // The open project as the main window holds it, the running session up to now.
    std::function<ProjectSessions()> OpenProject;
    UtcOffsetFunction OffsetAt = SystemUtcOffset();
    // Asks where an export goes: "" when the user cancels. The file dialog by default.
    std::function<std::string(QWidget* parent, const QString& caption, const QString& filter,
                              const QString& suggestedName)>
        AskSaveFileName;
};

class ReportWindow final : public QDialog {
    Q_OBJECT

public:
    explicit ReportWindow(ReportWindowServices services, QWidget* parent = nullptr);

    // Reads the projects again and rebuilds table and chart. Throws when a project's
    // file cannot be read; table and chart then keep what they showed.
    void Refresh();
    const Report& Shown() const { return report_; }

    // The export buttons' work: asks for a file and writes it whole (the earlier file,
    // if any, stays as it was when the write fails). False when the user cancelled.
    bool ExportTotalsCsv();
    bool ExportSessionsCsv();
    bool ExportCalendar();
    // The timesheet of the shown range as PDF, with the name of options.ini, on the
    // paper of the system's locale. Throws with the reason when it cannot be written.
    bool ExportTimesheet();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildLayout();
    // Places the choices and the buttons: three choices and all buttons a row when
    // wide, two choices and four buttons a row when narrow.
    void Arrange(bool narrow);
    // Arranges the rows narrow when the wide rows are wider than the screen it is
    // on, then shrinks the window, as far as its layout allows, to fit that screen,
    // whatever its scale, and with place moves it to lie wholly on it.
    void FitToScreen(bool place = true);
    void RangeChanged();
    DayRange ChosenRange() const;
    std::vector<std::string> ChosenProjects(const std::vector<std::string>& all) const;
    Report BuildFor(bool withSessions) const;
    void FillProjectChoice(const std::vector<std::string>& names);
    // The machines of the shared folder, shown only while one is set.
    void FillMachineChoice();
    bool MachineChosen(const MachineOfProject& machine) const;
    void ShowReport();
    bool Export(const QString& caption, const QString& filter, const QString& extension,
                const std::function<std::string(const Report&)>& write, bool withSessions);

    ReportWindowServices services_;
    Report report_;
    bool settingRange_ = false;

    SharedFolderProjects shared_;  // the other machines' projects, read at each Refresh
    bool refitOnFrame_ = false;    // till the window manager tells this showing's frame
    QSize guessedFrame_;           // the frame's size fitted for meanwhile
    bool followsScreen_ = false;
    int wideSpacing_ = -1;
    QMargins wideMargins_;
    QGridLayout* choices_ = nullptr;
    QBoxLayout* buttonRows_ = nullptr;
    std::vector<std::pair<QLabel*, QWidget*>> choicePairs_;  // in kChoicePlaces' order
    QComboBox* projectChoice_ = nullptr;
    QComboBox* machineChoice_ = nullptr;
    QLabel* machineLabel_ = nullptr;
    QComboBox* rangeChoice_ = nullptr;
    QDateEdit* fromEdit_ = nullptr;
    QDateEdit* toEdit_ = nullptr;
    QComboBox* groupChoice_ = nullptr;
    QTableWidget* table_ = nullptr;
    ReportBarChart* chart_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QPushButton* buttonTotalsCsv_ = nullptr;
    QPushButton* buttonSessionsCsv_ = nullptr;
    QPushButton* buttonCalendar_ = nullptr;
    QPushButton* buttonTimesheet_ = nullptr;
    QPushButton* buttonRefresh_ = nullptr;
    QPushButton* buttonClose_ = nullptr;
};

// Shows the owner's one report window, made at the first call, and brings it to the front.
ReportWindow& ShowReportWindow(QWidget* owner,
                               const std::function<ReportWindowServices()>& services);

}  // namespace vel
