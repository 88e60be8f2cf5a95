/*
 * Builds the main form on test services and gives the tests their helpers for files, clicks and
 * scripted dialog answers. A test writes project and settings files first, then calls Create or
 * CreateShown, acts through real mouse events and reads the files back. The form owns the scripted
 * dialogs, while the fixture keeps a plain pointer to them for queuing answers and seeing what was
 * asked.
 */
#include "tests/ui/mainwindow/MainFormFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "core/ProjectFile.h"
#include "ui/SessionGridView.h"

namespace vel::test {

// Notes the text shown, then uses up one queued answer. An empty queue and a queued nullopt both
// mean cancel, and name is then left untouched.
bool ScriptedDialogs::AskProjectName(const std::string& text, std::string& name) {
    NameShownWith.push_back(text);
    if (Names.empty()) return false;
    const std::optional<std::string> answer = Names.front();
    Names.erase(Names.begin());
    if (!answer) return false;
    name = *answer;
    return true;
}

// Takes the answers in the order they were queued, for new and edited sessions alike; on cancel,
// session keeps its value.
bool ScriptedDialogs::NextSession(TSession& session) {
    if (Sessions.empty()) return false;
    const std::optional<TSession> answer = Sessions.front();
    Sessions.erase(Sessions.begin());
    if (!answer) return false;
    session = *answer;
    return true;
}

bool ScriptedDialogs::AskNewSession(TSession& session) {
    // nullopt marks a request for a new session, so the record tells it from an edit, which notes
    // the session shown.
    SessionShownWith.push_back(std::nullopt);
    return NextSession(session);
}

bool ScriptedDialogs::AskEditedSession(const TSession& shown, TSession& session) {
    SessionShownWith.push_back(shown);
    return NextSession(session);
}

MainFormTest::~MainFormTest() {
    // The form uses services that are members of this fixture, so it goes before they are
    // destroyed.
    form.reset();
}

TMainForm& MainFormTest::Create(bool trayAvailable) {
    trayShown = trayAvailable;
    ahead.reset();
    // The read ahead starts on the folder as it is now, so the files must have been written before
    // Create.
    if (readAhead) ahead = std::make_unique<StartupRead>(files, dir.Path());
    form = std::make_unique<TMainForm>(
        MainFormServices{files, clock, autostart, dir.Path(), dir.File("veltrum"),
                         DefaultFormatSettings(), [this] { return trayShown; }, ahead.get()});
    auto scripted = std::make_unique<ScriptedDialogs>();
    // Taken before the move below empties the unique_ptr; valid as long as the form keeps these
    // dialogs.
    dialogs = scripted.get();
    form->SetDialogs(std::move(scripted));
    return *form;
}

TMainForm& MainFormTest::CreateShown(bool trayAvailable) {
    Create(trayAvailable);
    form->show();
    // Mouse events and visibility checks need a window that is really on the screen, and show
    // alone does not wait for that.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
}

void MainFormTest::WriteProject(const std::string& name,
                                const std::vector<TSession>& sessions) const {
    dir.Write(name + ".velp", EncodeSessions(sessions));
}

std::vector<TSession> MainFormTest::ReadProject(const std::string& name) const {
    // Once the autosave's write behind is done.
    if (form) form->Control().List().FinishBackgroundSave();
    return DecodeSessions(dir.Read(name + ".velp"));
}

void MainFormTest::WriteSettings(const TSettings& settings) const {
    // Stores the record byte for byte, the same layout that the close tests copy back.
    dir.Write("settings",
              std::string_view(reinterpret_cast<const char*>(&settings), sizeof settings));
}

TSettings MainFormTest::QuietSettings(const std::string& lastProject) {
    TSettings settings;
    settings.PromptOnExit = 0;
    settings.WindowLeft = 100;
    settings.WindowTop = 80;
    settings.SetLastProject(lastProject);
    return settings;
}

void MainFormTest::Click(const char* button) const {
    QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
}

std::string MainFormTest::Caption(const char* button) const {
    return Find<QPushButton>(button)->text().toStdString();
}

bool MainFormTest::Enabled(const char* name) const {
    return Find<QWidget>(name)->isEnabled();
}

std::vector<std::string> MainFormTest::ListedProjects() const {
    std::vector<std::string> names;
    for (int i = 0; i < List()->count(); ++i)
        names.push_back(List()->item(i)->text().toStdString());
    return names;
}

int MainFormTest::SelectedProjectRow() const {
    const QList<QListWidgetItem*> selected = List()->selectedItems();
    // -1 stands for no selection, as 0 is a valid row.
    return selected.isEmpty() ? -1 : List()->row(selected.first());
}

void MainFormTest::ClickProject(int row) const {
    QListWidget* list = List();
    const QRect rect = list->visualItemRect(list->item(row));
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void MainFormTest::ClickProject(const std::string& name) const {
    const std::vector<std::string> names = ListedProjects();
    const auto at = std::find(names.begin(), names.end(), name);
    // On an unknown name this records a failure and leaves just this method; the calling test runs
    // on with its old selection.
    ASSERT_NE(at, names.end()) << name << " is not listed";
    ClickProject(static_cast<int>(at - names.begin()));
}

int MainFormTest::SelectedGridRow() const {
    const QModelIndexList rows =
        Find<SessionGridView>("GridSessions")->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MainFormTest::SelectGridRow(int row) const {
    auto* grid = Find<SessionGridView>("GridSessions");
    const QRect rect = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

bool MainFormTest::CloseWindow() const {
    QSignalSpy closedSpy(form.get(), &TMainForm::formClosed);
    const bool closed = form->close();  // a real close event, as the close box sends
    // A refused close must not emit formClosed, and an accepted one must emit it exactly once.
    EXPECT_EQ(closedSpy.count(), closed ? 1 : 0);
    return closed;
}

}  // namespace vel::test
