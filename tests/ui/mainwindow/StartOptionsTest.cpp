// The "tray" argument: exactly one argument, exactly "tray".
#include "app/StartOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace vel {
namespace {

struct ArgumentsCase {
    const char* What;
    std::vector<const char*> Arguments;  // after the program's own name
    bool InTray;
};

void PrintTo(const ArgumentsCase& c, std::ostream* out) {
    *out << c.What;
}

class StartOptionsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartOptionsTest, OnlyTheSingleArgumentTrayStartsHidden) {
    std::vector<const char*> argv = {"/opt/veltrum/veltrum"};
    argv.insert(argv.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);  // as the system ends argv
    EXPECT_EQ(StartsInTray(argc, argv.data()), GetParam().InTray);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartOptionsTest,
    ::testing::Values(ArgumentsCase{"none", {}, false}, ArgumentsCase{"tray", {"tray"}, true},
                      // "tray" in quotes on the command line: the quotes are gone from argv.
                      ArgumentsCase{"quoted tray, as the autostart entry gives it", {"tray"}, true},
                      ArgumentsCase{"capitals", {"TRAY"}, false},
                      ArgumentsCase{"a second argument", {"tray", "x"}, false},
                      ArgumentsCase{"quotes kept as characters", {"\"tray\""}, false},
                      ArgumentsCase{"empty", {""}, false},
                      ArgumentsCase{"tray with a blank", {"tray "}, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace vel
