#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <ostream>
#include <string>

#include "platform/RecordText.h"

namespace vel {
namespace {

// The record's name bytes as the earlier Windows program wrote them: the system code
// page. The cases are for Windows-1252, the code page of Western European systems
// (and of wine with an English or C locale). This program carries veltrum.exe's
// manifest, so its own code page is UTF-8 as the program's is.

UINT SystemCodePage() {
    wchar_t text[16] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage",
                     L"ACP", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
        return 0;
    }
    return static_cast<UINT>(std::wcstoul(text, nullptr, 10));
}

struct RecordCase {
    const char* label;
    std::string name;    // UTF-8, as the program holds it
    std::string stored;  // the record's bytes
};
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.label;
}

class RecordTextTest : public ::testing::TestWithParam<RecordCase> {
protected:
    void SetUp() override {
        if (SystemCodePage() != 1252) {
            GTEST_SKIP() << "the cases are for code page 1252, not " << SystemCodePage();
        }
    }
};

TEST_P(RecordTextTest, StoresAndReadsTheName) {
    EXPECT_EQ(NameToRecordText(GetParam().name, 100), GetParam().stored);
    EXPECT_EQ(NameFromRecordText(GetParam().stored), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    CodePage1252, RecordTextTest,
    ::testing::Values(RecordCase{"Ascii", "Work", "Work"}, RecordCase{"Empty", "", ""},
                      // The code page has it: its byte, as the earlier program wrote it.
                      RecordCase{"Accent", "Caf\xC3\xA9", "Caf\xE9"},
                      RecordCase{"EuroSign",
                                 "\xE2\x82\xAC"
                                 "5",
                                 "\x80"
                                 "5"},
                      // Not in the code page: UTF-8, which the code page's text never is here.
                      RecordCase{"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xBE",
                                 "\xD0\x9F\xD1\x80\xD0\xBE"},
                      RecordCase{"Mixed", "Caf\xC3\xA9 \xD0\x9F", "Caf\xC3\xA9 \xD0\x9F"},
                      // Code-page bytes that would read as UTF-8 are stored as UTF-8 instead.
                      RecordCase{"LooksLikeUtf8", "\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RecordTextTest, RunsUnderTheProgramsUtf8CodePage) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

TEST_F(RecordTextTest, ALongNameIsCutAtACharacter) {
    // 101 characters of one byte each in the code page: 100 of them.
    const std::string accents = [] {
        std::string s;
        for (int i = 0; i < 101; ++i) s += "\xC3\xA9";
        return s;
    }();
    EXPECT_EQ(NameToRecordText(accents, 100), std::string(100, '\xE9'));
    // 51 characters of two bytes in UTF-8: 50 of them, none split.
    std::string cyrillic;
    for (int i = 0; i < 51; ++i) cyrillic += "\xD0\x9F";
    EXPECT_EQ(NameToRecordText(cyrillic, 100), cyrillic.substr(0, 100));
    EXPECT_EQ(NameToRecordText(cyrillic, 99), cyrillic.substr(0, 98));
}

}  // namespace
}  // namespace vel
