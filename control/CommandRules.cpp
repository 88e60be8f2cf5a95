#include "control/CommandRules.h"

namespace vel {

namespace {

constexpr const char* kBeginCaption = "&Begin new session";
constexpr const char* kEndCaption = "&End session";
constexpr const char* kPauseCaption = "&Pause";
constexpr const char* kContinueCaption = "&Continue";

}  // namespace

CommandLook LookOf(Command command, const CommandState& state) {
    const bool held = state.Running && state.Paused;
    switch (command) {
        case Command::BeginEnd:
            return {state.ProjectOpen, state.Running ? kEndCaption : kBeginCaption};
        case Command::PauseContinue:
            return {state.Running, held ? kContinueCaption : kPauseCaption};
        case Command::Toggle:
            // Begins while idle, so it needs what Begin needs; a running session
            // always has its project open.
            if (!state.Running) return {state.ProjectOpen, kBeginCaption};
            return {true, held ? kContinueCaption : kPauseCaption};
        case Command::ShowHide:
            return {true, state.WindowShown ? "Hide" : "Show"};
        case Command::Report:
            return {true, "&Report..."};
        case Command::Quit:
            return {true, "Quit"};
        case Command::Note:
            // The running session's note, counting or held.
            return {state.Running, "Note for this session\u2026"};
        // A running session's project stays open and its list stays as the clock
        // counts it, so the projects and the sessions wait for its end.
        case Command::OpenProject:
            return {!state.Running, ""};
        case Command::NewProject:
            return {!state.Running, "New"};
        case Command::DeleteProject:
            return {!state.Running, "Delete"};
        case Command::RenameProject:
            return {!state.Running, "Rename"};
        case Command::AddSession:
            return {!state.Running && state.ProjectOpen, "Add"};
        case Command::RemoveSession:
            return {!state.Running && state.ProjectOpen, "Remove"};
        case Command::EditSession:
            return {!state.Running && state.ProjectOpen, "Edit"};
    }
    return {};
}

std::string WithoutMnemonic(const std::string& caption) {
    std::string plain;
    plain.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain;
}

}  // namespace vel
