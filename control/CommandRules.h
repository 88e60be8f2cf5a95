#pragma once
// When each command is offered and what it is called: the one place that says so.
// Plain C++, so the rule can be read and tested without a window.

#include <string>

namespace vel {

// The commands that every way in (buttons, menu bar, tray, command line) shares.
// OpenProject is the project list's choice; the rest are buttons or menu items.
enum class Command {
    BeginEnd,
    PauseContinue,
    Toggle,
    ShowHide,
    Report,
    Quit,
    Note,
    OpenProject,
    NewProject,
    DeleteProject,
    RenameProject,
    AddSession,
    RemoveSession,
    EditSession,
};
inline constexpr int kCommandCount = int(Command::EditSession) + 1;

// What the rule looks at.
struct CommandState {
    bool ProjectOpen = false;
    bool Running = false;
    bool Paused = false;  // looked at only while Running
    bool WindowShown = false;
};

struct CommandLook {
    bool Enabled = false;
    std::string Caption;  // with its mnemonic (&) where the window shows it
};

CommandLook LookOf(Command command, const CommandState& state);

// A caption as a menu without mnemonics shows it: "&End session" -> "End session",
// "&&" -> "&".
std::string WithoutMnemonic(const std::string& caption);

}  // namespace vel
