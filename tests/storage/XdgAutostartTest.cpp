/*
 * Checks the autostart entry of Linux desktops from three sides: the text of its Exec value, the
 * config folder it belongs in, and how the store writes, replaces and removes the file. Exec
 * values are read back by a small strict parser that undoes the escapes, then the quoting, then
 * the doubled percent signs, and records a test failure for text outside its rules. The store
 * tests share a fixture with a temporary folder as config home and a file system that can be told
 * to fail. Such faults are set after the preparing writes, so a refusal can be checked against an
 * earlier entry.
 */
#include "platform/XdgAutostart.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// --- reading an entry back the way a launcher does ----------------------------------------

// The escapes of a string value (\s \n \t \r \\); anything else is a fault of the writer.
std::string UnescapeStringValue(const std::string& value) {
    // One pass from left to right, each escape used up whole, so an unescaped backslash is not
    // taken as the start of another escape: four backslashes give two.
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // Steps onto the character after the backslash; the loop's own increment then moves past
        // the pair.
        if (++i == value.size()) {
            ADD_FAILURE() << "value ends in a lone backslash: " << value;
            break;
        }
        switch (value[i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                // The failure is recorded and reading goes on, with the unknown pair dropped from
                // the result.
                ADD_FAILURE() << "unknown escape \\" << value[i] << " in " << value;
        }
    }
    return out;
}

// Characters that may not stand in an argument without quotes. The space is among them, though
// ParseExec ends an unquoted argument there before asking.
bool IsReserved(char c) {
    return std::string(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string::npos;
}

// Literal percent signs are "%%"; any other field code is a fault of the writer.
std::string ExpandFieldCodes(const std::string& argument) {
    std::string out;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] == '%') {
            if (i + 1 < argument.size() && argument[i + 1] == '%') {
                // Skips the first sign of the pair, and the append below adds the second: "100%%"
                // becomes "100%". A lone sign is reported but kept.
                ++i;
            } else {
                ADD_FAILURE() << "field code in " << argument;
            }
        }
        out += argument[i];
    }
    return out;
}

// Unescapes the string value, splits the quoted arguments, then expands "%%".
std::vector<std::string> ParseExec(const std::string& value) {
    // The order is the reverse of writing. The file text "/a\\\\b" first becomes "/a\\b", and then
    // the quoting rule turns the remaining pair into one backslash: /a\b. Splitting first would
    // see the doubled backslashes and misread escaped quotes.
    const std::string line = UnescapeStringValue(value);
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < line.size()) {
        // Spaces between arguments are skipped one by one, so a run of them makes no empty
        // argument.
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\') {
                    // Inside quotes a backslash may stand only before a double quote, backtick,
                    // dollar sign or another backslash. The line has already lost its string
                    // escapes here, so other pairs are the writer's fault.
                    if (++i == line.size() ||
                        std::string("\"`$\\").find(line[i]) == std::string::npos) {
                        ADD_FAILURE() << "bad escape inside quotes: " << line;
                        break;
                    }
                }
                argument += line[i];
            }
            // Reaching the end of the line means that the closing quote was not found. The step
            // below is still right, since the outer loop tests for less than the size.
            if (i >= line.size()) ADD_FAILURE() << "unclosed quote: " << line;
            ++i;  // the closing quote
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) {
                // Reported but kept, so the later comparison also shows the argument as a launcher
                // might see it.
                if (IsReserved(line[i])) ADD_FAILURE() << "reserved character unquoted: " << line;
                argument += line[i];
            }
        }
        // Reached for an empty pair of quotes as well, which therefore counts as an empty
        // argument. Percent signs are expanded per argument, after splitting.
        arguments.push_back(ExpandFieldCodes(argument));
    }
    return arguments;
}

// Group header and key=value lines of a desktop entry file.
struct DesktopEntry {
    std::string firstLine;
    std::map<std::string, std::string> keys;
};

// Stricter than a general reader: after the first line each line must be key=value, so a blank
// line, a comment or a second group header counts as a failure.
DesktopEntry ReadEntry(const std::string& text) {
    DesktopEntry entry;
    std::istringstream in(text);
    std::string line;
    std::getline(in, entry.firstLine);
    while (std::getline(in, line)) {
        // The first equals sign divides the line, so a value may contain more of them.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            ADD_FAILURE() << "not a key line: " << line;
            continue;
        }
        // The emplace keeps the first value of a repeated key and returns false for the second,
        // which fails the test.
        EXPECT_TRUE(entry.keys.emplace(line.substr(0, eq), line.substr(eq + 1)).second)
            << "key twice: " << line;
    }
    return entry;
}

// --- the Exec value ----------------------------------------------------------------------

struct ExecCase {
    const char* label;
    std::string path;
};
void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << c.label;
}

class DesktopExecValueTest : public ::testing::TestWithParam<ExecCase> {};

// A newline in the path has to be written as an escape, since a raw one would end the key line and
// cut the value short. The read-back then must give exactly two arguments, whatever the path
// contains.
TEST_P(DesktopExecValueTest, LauncherGetsThePathAndTrayBack) {
    const std::string value = DesktopExecValue(GetParam().path, "tray");
    EXPECT_EQ(value.find('\n'), std::string::npos) << value;
    EXPECT_EQ(ParseExec(value), (std::vector<std::string>{GetParam().path, "tray"})) << value;
}

// The paths are written as C++ literals, so Backslash holds one backslash in the first place and
// two in the second. ControlCharacters needs the tab, newline and carriage return escapes of a
// string value.
INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopExecValueTest,
    ::testing::Values(ExecCase{"Plain", "/opt/veltrum/veltrum"},
                      ExecCase{"Spaces", "/home/a b/My Tools/veltrum"},
                      ExecCase{"DoubleQuote", "/home/u/\"quoted\"/veltrum"},
                      ExecCase{"Dollar", "/home/u/$HOME/veltrum"},
                      ExecCase{"Backtick", "/home/u/`id`/veltrum"},
                      ExecCase{"Backslash", "/home/u/back\\slash\\\\/veltrum"},
                      ExecCase{"Percent", "/home/u/100%/%f %u/veltrum"},
                      ExecCase{"OtherReserved", "/x/'a'<b>~|&;*?#()/veltrum"},
                      ExecCase{"NonAscii", "/home/j\xC3\xB6rg/\xE6\x97\xA5\xE6\x9C\xAC/veltrum"},
                      ExecCase{"ControlCharacters", "/x/tab\there/new\nline/cr\r/veltrum"},
                      ExecCase{"Everything", "/ \"$`\\%\xC3\xA9 ~"}),
    [](const ::testing::TestParamInfo<ExecCase>& info) { return info.param.label; });

// Compares with fixed text, because a mistake shared by the writer and the parser above would pass
// a read-back. A double quote gains a backslash from the quoting, and the string value doubles
// that backslash, so the file holds two before the quote. A percent sign is only doubled.
TEST(DesktopExecValueTest, EscapesAsTheFileMustHoldThem) {
    struct Case {
        std::string path;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"/opt/v", R"("/opt/v" tray)"},
        {"/a\\b", R"("/a\\\\b" tray)"},  // one backslash in the path, four in the file
        {"/a\"b", R"("/a\\"b" tray)"},
        {"/a$b`c", R"("/a\\$b\\`c" tray)"},
        {"/100%", R"("/100%%" tray)"},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopExecValue(c.path, "tray"), c.value) << c.path;
}

// An argument with a space would split in two without quotes, and an empty one would vanish. The
// plain word tray stays bare in the values expected above.
TEST(DesktopExecValueTest, ArgumentIsQuotedOnlyWhenItMustBe) {
    EXPECT_EQ(ParseExec(DesktopExecValue("/v", "two words")),
              (std::vector<std::string>{"/v", "two words"}));
    EXPECT_EQ(ParseExec(DesktopExecValue("/v", "")), (std::vector<std::string>{"/v", ""}));
}

// --- where the entry lives ---------------------------------------------------------------

TEST(XdgConfigHomeTest, FallsBackToHomeUnlessTheVariableIsAbsolute) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // Unset, empty and relative values of the variable all lead to .config under the home folder,
    // and a slash at the end of the home folder is not doubled. With no absolute path from either,
    // the result is empty, which the store takes as no place for entries.
    const std::vector<Case> cases = {
        {"/cfg", "/home/u", "/cfg"},
        {nullptr, "/home/u", "/home/u/.config"},
        {"", "/home/u", "/home/u/.config"},
        {"relative/cfg", "/home/u/", "/home/u/.config"},
        {nullptr, nullptr, ""},
        {"rel", "also-relative", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XdgConfigHome(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(XdgAutostartFactoryTest, UsesXdgConfigHome) {
    TempDir config;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards the pointer serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    MakeUserAutostartStore()->SetEntry("Veltrum", "/opt/v", "tray");
    // The environment belongs to the whole test process, so the earlier state is put back, and a
    // variable that was unset becomes unset again, not empty.
    if (old) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_TRUE(config.Exists("autostart/Veltrum.desktop"));
}

// --- writing and removing the entry --------------------------------------------------------

class XdgAutostartTest : public ::testing::Test {
protected:
    std::string Entry() const { return config_.File("autostart/Veltrum.desktop"); }
    std::string EntryText() const { return config_.Read("autostart/Veltrum.desktop"); }

    TempDir config_;
    test::FaultyFileSystem fs_;
    // Has to stay the last member: members are initialised in the order of declaration, and the
    // store is built from the file system and the folder above it.
    XdgAutostartStore store_{fs_, config_.Path()};
};

TEST_F(XdgAutostartTest, OnWritesAValidDesktopEntry) {
    // The space in the path means that Exec is right only if the path is quoted.
    const std::string exe = "/home/u/My Apps/veltrum";
    store_.SetEntry("Veltrum", exe, "tray");

    EXPECT_EQ(store_.EntryPath("Veltrum"), Entry());
    const DesktopEntry entry = ReadEntry(EntryText());
    EXPECT_EQ(entry.firstLine, "[Desktop Entry]");
    EXPECT_EQ(entry.keys.at("Type"), "Application");
    EXPECT_EQ(entry.keys.at("Name"), "Veltrum");
    EXPECT_EQ(ParseExec(entry.keys.at("Exec")), (std::vector<std::string>{exe, "tray"}));
    EXPECT_EQ(entry.keys.at("X-GNOME-Autostart-enabled"), "true");
    // No temporary file of any name stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config_.File("autostart")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(XdgAutostartTest, MissingFoldersAreMadeForTheUserAlone) {
    XdgAutostartStore store(fs_, config_.File("deeper/config"));
    store.SetEntry("Veltrum", "/opt/v", "tray");
    EXPECT_TRUE(config_.Exists("deeper/config/autostart/Veltrum.desktop"));
    // Each folder on the way is checked, not just the last, since all three are missing
    // beforehand. The mask 0777 drops the file type bits from st_mode; 0700 leaves access to the
    // owner alone.
    for (const char* folder : {"deeper", "deeper/config", "deeper/config/autostart"}) {
        struct stat info {};
        ASSERT_EQ(::stat(config_.File(folder).c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(XdgAutostartTest, ExistingFolderKeepsItsMode) {
    // The mode is set in a separate step because the umask may trim the one that create_directory
    // gives. 0755 differs from the 0700 of new folders, so a reset would show.
    fs::create_directory(config_.File("autostart"));
    ::chmod(config_.File("autostart").c_str(), 0755);
    store_.SetEntry("Veltrum", "/opt/v", "tray");
    struct stat info {};
    ASSERT_EQ(::stat(config_.File("autostart").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(XdgAutostartTest, OnAgainReplacesTheWholeEntry) {
    fs::create_directory(config_.File("autostart"));
    // Hidden=true tells a desktop to treat the entry as deleted. If only the Exec line were
    // replaced, that key would survive and the program would not start.
    config_.Write("autostart/Veltrum.desktop",
                  "[Desktop Entry]\nType=Application\nExec=/old/veltrum tray\nHidden=true\n");
    store_.SetEntry("Veltrum", "/new/veltrum", "tray");
    const DesktopEntry entry = ReadEntry(EntryText());
    EXPECT_EQ(ParseExec(entry.keys.at("Exec")), (std::vector<std::string>{"/new/veltrum", "tray"}));
    EXPECT_EQ(entry.keys.count("Hidden"), 0u);
}

TEST_F(XdgAutostartTest, OffRemovesOnlyThisEntry) {
    store_.SetEntry("Veltrum", "/opt/v", "tray");
    // A neighbour in the same folder shows that removal takes the one file and not the folder.
    config_.Write("autostart/other.desktop", "[Desktop Entry]\n");
    store_.RemoveEntry("Veltrum");
    EXPECT_FALSE(config_.Exists("autostart/Veltrum.desktop"));
    EXPECT_EQ(config_.Read("autostart/other.desktop"), "[Desktop Entry]\n");
}

TEST_F(XdgAutostartTest, OffWithoutAnEntryChangesNothing) {
    store_.RemoveEntry("Veltrum");
    // The folder must be wholly empty: removing an absent entry may not create the autostart
    // folder either.
    EXPECT_TRUE(fs::is_empty(config_.Path()));
}

// An empty config folder is not an error, unlike a refused write: both calls return quietly, and
// no file is put in place.
TEST_F(XdgAutostartTest, NoConfigFolderMeansNoPlaceForEntries) {
    XdgAutostartStore store(fs_, "");
    EXPECT_NO_THROW(store.SetEntry("Veltrum", "/opt/v", "tray"));
    EXPECT_NO_THROW(store.RemoveEntry("Veltrum"));
    EXPECT_EQ(fs_.ReplaceCalls, 0);
}

struct RefusalCase {
    const char* label;
    // When set, no entry exists beforehand; when null, the test first writes an entry that has to
    // survive the refusal.
    const char* blockingFile;  // a regular file where a folder must go, or null
    bool failCreates;
    long long writeBudget;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in that base a second time.
class XdgAutostartRefusalTest : public XdgAutostartTest,
                                public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(XdgAutostartRefusalTest, RefusedWriteRaisesAndKeepsWhatWasThere) {
    const RefusalCase& c = GetParam();
    if (c.blockingFile) {
        config_.Write(c.blockingFile, "not a folder");
    } else {
        // Written while the file system still works; the faults are set further down, so they
        // strike the second write alone.
        store_.SetEntry("Veltrum", "/earlier/veltrum", "tray");
    }
    const std::string before = c.blockingFile ? "" : EntryText();
    fs_.FailCreates = c.failCreates;
    fs_.WriteBudget = c.writeBudget;

    // In the "cfg" case the config home itself is the regular file; in the others it is the
    // temporary folder. The null test comes first because a std::string may not be built from a
    // null pointer.
    XdgAutostartStore store(fs_, c.blockingFile && std::string(c.blockingFile) == "cfg"
                                     ? config_.File("cfg")
                                     : config_.Path());
    try {
        store.SetEntry("Veltrum", "/new/veltrum", "tray");
        // Returning without an exception would let the caller believe that autostart is on.
        ADD_FAILURE() << "write reported as done";
    } catch (const EAutostartError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Veltrum'");
    }
    if (c.blockingFile) {
        EXPECT_EQ(config_.Read(c.blockingFile), "not a folder");
    } else {
        // The text must be the earlier entry in full, neither emptied nor partly overwritten by
        // the failed write.
        EXPECT_EQ(EntryText(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, XdgAutostartRefusalTest,
                         ::testing::Values(RefusalCase{"AutostartIsAFile", "autostart", false, -1},
                                           RefusalCase{"ConfigHomeIsAFile", "cfg", false, -1},
                                           RefusalCase{"CannotCreate", nullptr, true, -1},
                                           RefusalCase{"DiskFull", nullptr, false, 20}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             return info.param.label;
                         });

TEST_F(XdgAutostartTest, EntryThatIsAFolderIsRefused) {
    // Makes a folder at the very path where the entry's file should go. It must be refused and
    // left there, not removed to make room.
    fs::create_directories(Entry());
    EXPECT_THROW(store_.SetEntry("Veltrum", "/opt/v", "tray"), EAutostartError);
    EXPECT_TRUE(fs::is_directory(Entry()));
}

TEST_F(XdgAutostartTest, NamesThatLeaveTheFolderAreRefused) {
    // The first name climbs out of the autostart folder, the second is empty, and the third needs
    // the explicit length 3 to keep its NUL, since a plain literal would end at "a".
    for (const std::string& name :
         {std::string("../escape"), std::string(""), std::string("a\0b", 3)}) {
        // An empty path marks a refused name, for which SetEntry raises and RemoveEntry does
        // nothing.
        EXPECT_EQ(store_.EntryPath(name), "");
        try {
            store_.SetEntry(name, "/opt/v", "tray");
            ADD_FAILURE() << "wrote entry " << name;
        } catch (const EAutostartError& e) {
            const std::string expected = "Failed to set data for '" + name + "'";
            // Compared as C strings, so for the name with a NUL the check ends after the "a"; the
            // other two are compared in full.
            EXPECT_STREQ(e.what(), expected.c_str());
        }
        store_.RemoveEntry(name);
    }
    // Checked after all names, so neither a file nor an autostart folder may remain from a refused
    // call.
    EXPECT_TRUE(fs::is_empty(config_.Path()));
}

}  // namespace
}  // namespace vel
