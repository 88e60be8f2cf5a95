/*
 * Plays back scripted answers to a window's questions and keeps what was asked and what failed as
 * text. Each question is recorded before its answer is looked up, so one that finds its queue
 * empty still shows in Calls. An empty optional cancels as well and leaves the caller's value
 * untouched. GuardHost stores errors through MessageOf, the postponed ones marked "later: ".
 */
#include "tests/control/CommandTestSupport.h"

#include <utility>

namespace vel::test {

bool ScriptedView::AskProjectName(const std::string& text, std::string& name) {
    Calls.push_back("name " + text);
    if (Names.empty()) return false;
    const std::optional<std::string> answer = Names.front();
    Names.pop_front();
    if (answer) name = *answer;
    return answer.has_value();
}

// New and edited sessions draw from this one queue, so a script must list them in the order they
// are asked.
bool ScriptedView::NextSession(TSession& session) {
    if (Sessions.empty()) return false;
    const std::optional<TSession> answer = Sessions.front();
    Sessions.pop_front();
    if (answer) session = *answer;
    return answer.has_value();
}

bool ScriptedView::AskNewSession(TSession& session) {
    Calls.push_back("new session");
    return NextSession(session);
}

bool ScriptedView::AskEditedSession(const TSession& shown, TSession& session) {
    Calls.push_back("edit session " + std::to_string(shown.SessionBegin));
    return NextSession(session);
}

bool ScriptedView::AskNoteText(const std::string& note, std::string& text) {
    Calls.push_back("note " + note);
    // The hook is taken out before it runs, so a question asked from within it does not run it
    // again. It runs before the queue is looked at and may still add the answer.
    if (WhileAsking) std::exchange(WhileAsking, nullptr)();
    if (Notes.empty()) return false;
    const std::optional<std::string> answer = Notes.front();
    Notes.pop_front();
    if (answer) text = *answer;
    return answer.has_value();
}

bool ScriptedView::Confirm(const std::string& question) {
    Calls.push_back("confirm " + question);
    if (WhileAsking) std::exchange(WhileAsking, nullptr)();
    if (Answers.empty()) return false;
    const bool yes = Answers.front();
    Answers.pop_front();
    return yes;
}

bool ScriptedView::QuitWithoutSaving(std::exception_ptr failure) {
    Calls.push_back("quit anyway " + MessageOf(failure));
    return QuitAnyway;
}

std::vector<std::string> ScriptedView::TakeCalls() {
    return std::exchange(Calls, {});
}

void GuardHost::RunGuarded(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        Errors.push_back(MessageOf(std::current_exception()));
    }
}

void GuardHost::ShowErrorLater(std::exception_ptr error) {
    Errors.push_back("later: " + MessageOf(error));
}

// Needs a real exception: rethrowing a null pointer is undefined. What does not derive from
// std::exception has no text and becomes "unknown".
std::string MessageOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown";
    }
}

}  // namespace vel::test
