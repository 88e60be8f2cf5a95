// Every command's enabled state and caption in every state the clock and the window
// can be in: the window's captions as the main window's table gives them.
#include "control/CommandRules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vel {
namespace {

// One row of the table: a command in a state, and the look expected of it. Name becomes part of
// the test's name, so it has to be unique and hold only letters, digits or underscores.
struct RuleCase {
    const char* Name;
    CommandState State;
    Command Which;
    bool Enabled;
    const char* Caption;
};

// ProjectOpen, Running, Paused, WindowShown.
constexpr CommandState kNoProject{false, false, false, true};
constexpr CommandState kIdle{true, false, false, true};
// A held session ended leaves Paused set: idle all the same.
constexpr CommandState kIdleAfterHeld{true, false, true, true};
constexpr CommandState kCounting{true, true, false, true};
// Held means Running and Paused together; Paused without Running counts as idle.
constexpr CommandState kHeld{true, true, true, true};
constexpr CommandState kHidden{true, true, false, false};

// Toggle takes its caption from the clock: begin when idle, pause when counting, continue when
// held. PauseContinue says "&Continue" only when Running and Paused are both set, so the
// IdleAfterHeld rows expect "&Pause". The captions are compared exactly: Report ends in three
// dots, Note in the single ellipsis character.
const RuleCase kRules[] = {
    {"NoProjectBegin", kNoProject, Command::BeginEnd, false, "&Begin new session"},
    {"NoProjectPause", kNoProject, Command::PauseContinue, false, "&Pause"},
    {"NoProjectToggle", kNoProject, Command::Toggle, false, "&Begin new session"},
    {"IdleBegin", kIdle, Command::BeginEnd, true, "&Begin new session"},
    {"IdlePause", kIdle, Command::PauseContinue, false, "&Pause"},
    {"IdleToggle", kIdle, Command::Toggle, true, "&Begin new session"},
    {"IdleAfterHeldBegin", kIdleAfterHeld, Command::BeginEnd, true, "&Begin new session"},
    {"IdleAfterHeldPause", kIdleAfterHeld, Command::PauseContinue, false, "&Pause"},
    {"IdleAfterHeldToggle", kIdleAfterHeld, Command::Toggle, true, "&Begin new session"},
    {"CountingEnd", kCounting, Command::BeginEnd, true, "&End session"},
    {"CountingPause", kCounting, Command::PauseContinue, true, "&Pause"},
    {"CountingToggle", kCounting, Command::Toggle, true, "&Pause"},
    {"HeldEnd", kHeld, Command::BeginEnd, true, "&End session"},
    {"HeldContinue", kHeld, Command::PauseContinue, true, "&Continue"},
    {"HeldToggle", kHeld, Command::Toggle, true, "&Continue"},
    {"ShownHide", kCounting, Command::ShowHide, true, "Hide"},
    {"HiddenShow", kHidden, Command::ShowHide, true, "Show"},
    {"NoProjectShow", {false, false, false, false}, Command::ShowHide, true, "Show"},
    {"NoProjectReport", kNoProject, Command::Report, true, "&Report..."},
    {"CountingReport", kCounting, Command::Report, true, "&Report..."},
    {"NoProjectQuit", kNoProject, Command::Quit, true, "Quit"},
    {"HeldQuit", kHeld, Command::Quit, true, "Quit"},
    {"IdleNote", kIdle, Command::Note, false, "Note for this session\u2026"},
    {"CountingNote", kCounting, Command::Note, true, "Note for this session\u2026"},
    {"HeldNote", kHeld, Command::Note, true, "Note for this session\u2026"},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure;
// without it the row would be shown as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.Name;
}

// Adds nothing to the fixture: LookOf gets all it needs from the row, so no set-up is shared
// between cases.
class CommandRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(CommandRuleTest, EnabledStateAndCaption) {
    const RuleCase& c = GetParam();
    const CommandLook look = LookOf(c.Which, c.State);
    EXPECT_EQ(look.Enabled, c.Enabled);
    EXPECT_EQ(look.Caption, c.Caption);
}

INSTANTIATE_TEST_SUITE_P(States, CommandRuleTest, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<RuleCase>& info) {
                             // Gives names such as
                             // "States/CommandRuleTest.EnabledStateAndCaption/HeldToggle" in place
                             // of a bare index, so a single row can be picked with a filter.
                             return std::string(info.param.Name);
                         });

// The project and session commands, enabled or not in each clock state, without and
// with a project open. A running session without an open project cannot happen; the
// rule still answers for it.
struct EditRuleCase {
    Command Which;
    const char* Caption;
    // [project open][idle, counting, held]
    bool Enabled[2][3];
};

// The project commands have the same two halves, as they do not depend on an open project. The
// session commands have an all-false first half, as they need one. Counting and held are false
// throughout. OpenProject's expected caption is empty.
const EditRuleCase kEditRules[] = {
    {Command::OpenProject, "", {{true, false, false}, {true, false, false}}},
    {Command::NewProject, "New", {{true, false, false}, {true, false, false}}},
    {Command::DeleteProject, "Delete", {{true, false, false}, {true, false, false}}},
    {Command::RenameProject, "Rename", {{true, false, false}, {true, false, false}}},
    {Command::AddSession, "Add", {{false, false, false}, {true, false, false}}},
    {Command::RemoveSession, "Remove", {{false, false, false}, {true, false, false}}},
    {Command::EditSession, "Edit", {{false, false, false}, {true, false, false}}},
};

TEST(EditCommandRuleTest, EnabledOnlyWhileNoSessionRunsAndTheSessionsWithAProject) {
    // In the order of the columns of Enabled, as the same index picks both.
    const char* const clockNames[] = {"idle", "counting", "held"};
    for (const EditRuleCase& c : kEditRules) {
        for (int open = 0; open < 2; ++open) {
            for (int clock = 0; clock < 3; ++clock) {
                CommandState state;
                state.ProjectOpen = open == 1;
                // Clock 0 sets neither flag, 1 sets Running alone and 2 sets both. Idle with
                // Paused still set is not reached here; the next test covers it.
                state.Running = clock != 0;
                state.Paused = clock == 2;
                state.WindowShown = true;
                const CommandLook look = LookOf(c.Which, state);
                // Names the combination in a failure, which the loops would otherwise hide: "Add,
                // none open, held" is open 0 and clock 2. OpenProject's trace starts at the comma,
                // its caption being empty.
                SCOPED_TRACE(std::string(c.Caption) +
                             (open ? ", project open, " : ", none open, ") + clockNames[clock]);
                EXPECT_EQ(look.Enabled, c.Enabled[open][clock]);
                EXPECT_EQ(look.Caption, c.Caption);
            }
        }
    }
}

// A session ended while held leaves Paused set: the commands are offered again.
TEST(EditCommandRuleTest, AnEndedHeldSessionFreesThemAgain) {
    // ProjectOpen has to be true here, or the session commands would be disabled for want of a
    // project, whatever Paused says.
    const CommandState idleAfterHeld{true, false, true, true};
    for (const EditRuleCase& c : kEditRules)
        EXPECT_TRUE(LookOf(c.Which, idleAfterHeld).Enabled) << c.Caption;
}

// A single "&" is dropped wherever it stands, so "a&b&c" gives "abc"; a doubled one becomes one. A
// "&" at the very end has no letter to mark and is kept.
TEST(WithoutMnemonicTest, DropsTheMarkerAndKeepsADoubledOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"&End session", "End session"},
        {"&Pause", "Pause"},
        {"Quit", "Quit"},
        {"Fish && chips", "Fish & chips"},
        {"a&b&c", "abc"},
        {"end&", "end&"},
        {"", ""},
    };
    for (const auto& [caption, plain] : cases)
        EXPECT_EQ(WithoutMnemonic(caption), plain) << caption;
}

}  // namespace
}  // namespace vel
