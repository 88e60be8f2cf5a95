#pragma once
// A main window over a temporary AppDir, a fake clock, a fake autostart store and
// dialogs that answer from a script.

#include <gtest/gtest.h>
#include <QListWidget>
#include <QPushButton>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Session.h"
#include "platform/Autostart.h"
#include "storage/Settings.h"
#include "storage/StartupRead.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/ui/mainwindow/ModalBoxes.h"
#include "ui/VelMainForm.h"

namespace vel::test {

class FakeAutostart final : public AutostartStore {
public:
    std::map<std::string, std::string> Entries;  // name -> "executable" argument
    void SetEntry(const std::string& name, const std::string& executable,
                  const std::string& argument) override {
        Entries[name] = "\"" + executable + "\" " + argument;
    }
    void RemoveEntry(const std::string& name) override { Entries.erase(name); }
};

// Each question takes the next scripted answer; none left means Cancel.
class ScriptedDialogs final : public MainFormDialogs {
public:
    std::vector<std::optional<std::string>> Names;
    std::vector<std::optional<TSession>> Sessions;
    std::vector<std::string> NameShownWith;                 // the text each name dialog opened with
    std::vector<std::optional<TSession>> SessionShownWith;  // nullopt: a new session
    int AboutShown = 0;
    int SettingsShown = 0;

    bool AskProjectName(const std::string& text, std::string& name) override;
    bool AskNewSession(TSession& session) override;
    bool AskEditedSession(const TSession& shown, TSession& session) override;
    void ShowAbout() override { ++AboutShown; }
    void ShowSettings() override { ++SettingsShown; }

private:
    bool NextSession(TSession& session);
};

class MainFormTest : public ::testing::Test {
protected:
    static constexpr TDateTime kNow = 46000.5;  // 2025-12-09 12:00

    TempDir dir;
    FakeClock clock{kNow};
    FakeAutostart autostart;
    FaultyFileSystem files;
    ModalBoxes boxes;
    ScriptedDialogs* dialogs = nullptr;  // owned by the form
    bool trayShown = true;               // what the window hears when it asks for a tray
    bool readAhead = false;              // Create reads the folder ahead, as the program does
    std::unique_ptr<StartupRead> ahead;
    std::unique_ptr<TMainForm> form;

    ~MainFormTest() override;

    // Makes the window as the program start does, with scripted dialogs.
    TMainForm& Create(bool trayAvailable = true);
    TMainForm& CreateShown(bool trayAvailable = true);

    void WriteProject(const std::string& name, const std::vector<TSession>& sessions) const;
    std::vector<TSession> ReadProject(const std::string& name) const;
    void WriteSettings(const TSettings& settings) const;
    // Settings as left by an earlier run: no prompt on exit, so closing asks nothing.
    static TSettings QuietSettings(const std::string& lastProject = "");

    template <class Widget = QPushButton>
    Widget* Find(const char* name) const {
        auto* widget = form->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Click(const char* button) const;
    std::string Caption(const char* button) const;
    bool Enabled(const char* name) const;
    QListWidget* List() const { return Find<QListWidget>("ProjectList"); }
    std::vector<std::string> ListedProjects() const;
    int SelectedProjectRow() const;
    // A mouse click on the project shown in that row.
    void ClickProject(int row) const;
    void ClickProject(const std::string& name) const;
    int SelectedGridRow() const;
    void SelectGridRow(int row) const;
    // Sends the window a real close request; true when it closed.
    bool CloseWindow() const;
};

}  // namespace vel::test
