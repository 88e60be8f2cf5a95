// Every command's enabled state and caption in every state the clock and the window
// can be in: the window's captions as the main window's table gives them.
#include "control/CommandRules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vel {
namespace {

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
constexpr CommandState kHeld{true, true, true, true};
constexpr CommandState kHidden{true, true, false, false};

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

void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.Name;
}

class CommandRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(CommandRuleTest, EnabledStateAndCaption) {
    const RuleCase& c = GetParam();
    const CommandLook look = LookOf(c.Which, c.State);
    EXPECT_EQ(look.Enabled, c.Enabled);
    EXPECT_EQ(look.Caption, c.Caption);
}

INSTANTIATE_TEST_SUITE_P(States, CommandRuleTest, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<RuleCase>& info) {
                             return std::string(info.param.Name);
                         });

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
