/*
 * Checks the autostart store against the real registry of the current user. Each test writes or
 * removes entries through store_ and reads the result back with plain Win32 calls in ReadValue, so
 * the store's own code takes no part in the check. Every name used comes from ValueName(), alone
 * or with "-neighbour" added, and TearDown deletes both. A test that uses another name must delete
 * it too.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Autostart.h"

namespace vel {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A value name of this test run's own, so the real "Veltrum" value is never touched.
std::string ValueName() {
    // The process id stays the same for the whole run, so SetEntry, ReadValue and TearDown meet at
    // one name, while two runs at the same time keep apart.
    return "VeltrumTest-" + std::to_string(GetCurrentProcessId());
}

std::wstring Wide(const std::string& text) {
    // A length of -1 makes the count include the terminating zero: "ab" gives n = 3, and an empty
    // text gives 1. The last resize drops that zero.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(wide.size() - 1);
    return wide;
}

struct Value {
    // Stays like this when the Run key cannot be opened, so a missing key reads as a missing
    // value.
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    DWORD type = 0;
    std::wstring bytes;  // the raw data, terminating zero included
};

Value ReadValue(const std::string& name) {
    Value v;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    DWORD size = 0;
    // The first query has no buffer and only asks for the size in bytes, which the second one then
    // fills.
    v.status = RegQueryValueExW(key, Wide(name).c_str(), nullptr, &v.type, nullptr, &size);
    if (v.status == ERROR_SUCCESS) {
        std::string raw(size, '\0');
        v.status = RegQueryValueExW(key, Wide(name).c_str(), nullptr, &v.type,
                                    reinterpret_cast<BYTE*>(raw.data()), &size);
        // The size is in bytes, the string in two-byte units: 10 bytes become 5 characters, the
        // zero among them.
        v.bytes.assign(reinterpret_cast<const wchar_t*>(raw.data()), size / sizeof(wchar_t));
    }
    RegCloseKey(key);
    return v;
}

class WindowsAutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh user profile may lack the key; on a real one it is always there.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            // A test may not have written both values; deleting an absent one just returns an
            // error, which is ignored here.
            RegDeleteValueW(key, Wide(ValueName()).c_str());
            RegDeleteValueW(key, Wide(ValueName() + "-neighbour").c_str());
            RegCloseKey(key);
        }
    }
    std::unique_ptr<AutostartStore> store_ = MakeUserAutostartStore();
};

TEST_F(WindowsAutostartTest, TheValueIsTheQuotedPathAndTrayWithItsTerminatingZero) {
    store_->SetEntry(ValueName(), "C:\\Program Files\\Veltrum\\veltrum.exe", "tray");
    const Value v = ReadValue(ValueName());
    ASSERT_EQ(v.status, ERROR_SUCCESS);
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
    // The quotes keep the blank in "Program Files" from splitting the path when Windows reads the
    // command line.
    EXPECT_EQ(v.bytes, std::wstring(L"\"C:\\Program Files\\Veltrum\\veltrum.exe\" tray") + L'\0');
}

TEST_F(WindowsAutostartTest, APathBeyondAsciiIsStoredAsItsCharacters) {
    // The UTF-8 pairs C3 A9 and D0 9F must each arrive as one UTF-16 unit, 00E9 and 041F.
    store_->SetEntry(ValueName(), "C:\\Caf\xC3\xA9\\\xD0\x9F\\veltrum.exe", "tray");
    EXPECT_EQ(ReadValue(ValueName()).bytes,
              std::wstring(L"\"C:\\Caf\u00E9\\\u041F\\veltrum.exe\" tray") + L'\0');
}

TEST_F(WindowsAutostartTest, ASecondWriteReplacesTheFirst) {
    store_->SetEntry(ValueName(), "C:\\old\\veltrum.exe", "tray");
    store_->SetEntry(ValueName(), "D:\\new\\veltrum.exe", "tray");
    EXPECT_EQ(ReadValue(ValueName()).bytes, std::wstring(L"\"D:\\new\\veltrum.exe\" tray") + L'\0');
}

TEST_F(WindowsAutostartTest, RemovingDeletesOnlyThatValue) {
    store_->SetEntry(ValueName(), "C:\\x\\veltrum.exe", "tray");
    // This name begins with the whole of the first one, so a removal that matched by prefix would
    // be caught.
    store_->SetEntry(ValueName() + "-neighbour", "C:\\y\\other.exe", "tray");
    store_->RemoveEntry(ValueName());
    EXPECT_EQ(ReadValue(ValueName()).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadValue(ValueName() + "-neighbour").status, ERROR_SUCCESS);
}

TEST_F(WindowsAutostartTest, RemovingAnAbsentValueLeavesTheKeyAsItWas) {
    store_->SetEntry(ValueName() + "-neighbour", "C:\\y\\other.exe", "tray");
    store_->RemoveEntry(ValueName());
    EXPECT_EQ(ReadValue(ValueName()).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadValue(ValueName() + "-neighbour").bytes,
              std::wstring(L"\"C:\\y\\other.exe\" tray") + L'\0');
}

}  // namespace
}  // namespace vel
