/*
 * These tests check the program's own path and the cutting of a path down to its folder.
 * ExtractFilePath works on the text alone, and its result can be put directly in front of a file
 * name.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <ostream>

namespace vel {
namespace {

TEST(ExecutablePathTest, NamesThisTestProgram) {
    const std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ('/', path.front());
    EXPECT_EQ("vel_platform_tests", path.substr(path.rfind('/') + 1));
    struct stat st {};
    ASSERT_EQ(0, ::lstat(path.c_str(), &st));
    // lstat does not follow links, so a path that still ended in a link would show up here as a
    // link.
    EXPECT_TRUE(S_ISREG(st.st_mode));  // links resolved
}

struct ExtractCase {
    const char* path;
    const char* dir;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ExtractCase& c, std::ostream* os) {
    *os << c.path;
}

class ExtractFilePathTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractFilePathTest, KeepsTheTrailingSeparator) {
    EXPECT_EQ(GetParam().dir, ExtractFilePath(GetParam().path));
}

// The cut comes after the last slash: "/a/b/" stays whole, and "veltrum", having none, gives an
// empty folder.
INSTANTIATE_TEST_SUITE_P(Paths, ExtractFilePathTest,
                         ::testing::Values(ExtractCase{"/opt/veltrum/veltrum", "/opt/veltrum/"},
                                           ExtractCase{"/veltrum", "/"},
                                           ExtractCase{"/a/b/", "/a/b/"},
                                           ExtractCase{"veltrum", ""}, ExtractCase{"", ""}));

}  // namespace
}  // namespace vel
