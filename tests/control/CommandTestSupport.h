#pragma once
// A window for the project, session and close commands that answers from a script and
// records what it was asked, and a host whose guard keeps the errors.

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/CommandView.h"
#include "control/SessionControl.h"
#include "core/TimeRecordsView.h"

namespace vel::test {

// Each question takes the next answer; none left means Cancel or No.
class ScriptedView final : public CommandView, public TimeRecordsView {
public:
    std::deque<std::optional<std::string>> Names;
    std::deque<std::optional<TSession>> Sessions;
    std::deque<std::optional<std::string>> Notes;
    std::deque<bool> Answers;
    bool QuitAnyway = false;
    // Everything asked and shown, in order: "name <text>", "new session",
    // "edit session <begin>", "note <note>", "confirm <question>", "quit anyway <why>",
    // "projects", "grid", "info", "note changed <index>".
    std::vector<std::string> Calls;
    std::optional<std::string> Selected;
    int Row = -1;
    WindowPlace At{12, 34, true};
    // Runs inside the next confirmation or note dialog, before it is answered.
    std::function<void()> WhileAsking;

    bool AskProjectName(const std::string& text, std::string& name) override;
    bool AskNewSession(TSession& session) override;
    bool AskEditedSession(const TSession& shown, TSession& session) override;
    bool AskNoteText(const std::string& note, std::string& text) override;
    bool Confirm(const std::string& question) override;
    bool QuitWithoutSaving(std::exception_ptr failure) override;
    std::optional<std::string> SelectedProject() const override { return Selected; }
    int SelectedSession() const override { return Row; }
    WindowPlace WindowPlaceNow() const override { return At; }
    void FillProjectList() override { Calls.push_back("projects"); }
    void NoteChanged(int index) override {
        Calls.push_back("note changed " + std::to_string(index));
    }

    void UpdateInfo() override { Calls.push_back("info"); }
    void UpdateButtons() override {}
    void FillSessionGrid() override { Calls.push_back("grid"); }
    void ShowTickedSession(int) override {}

    // The calls since the last look, cleared.
    std::vector<std::string> TakeCalls();

private:
    bool NextSession(TSession& session);
};

// The guard keeps each failure's message.
class GuardHost final : public ControlHost {
public:
    std::vector<std::string> Errors;

    void RunGuarded(const std::function<void()>& step) override;
    void ShowErrorLater(std::exception_ptr error) override;
    void Ticked() override {}
    void UpdateIcon() override {}
    bool WindowShown() const override { return true; }
    void ToggleWindow() override {}
    void ShowReport() override {}
    void Quit() override {}
};

std::string MessageOf(std::exception_ptr failure);

}  // namespace vel::test
