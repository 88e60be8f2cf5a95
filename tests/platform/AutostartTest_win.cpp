/*
 * Checks the Windows autostart store against the registry itself, reading back the raw value data
 * through ReadValue. WindowsAutostartTest works in the user's real Run key under value names
 * holding the process id, and removes them after each test. The rights tests need a Run key that
 * is absent or restricted, so RedirectedUserKey points HKEY_CURRENT_USER at a private key for as
 * long as it lives. It must therefore be constructed before the store is used.
 */
#include <windows.h>
// after windows.h
#include <sddl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Autostart.h"
#include "platform/Errors.h"

namespace vel {
namespace {

// Relative to HKEY_CURRENT_USER, so the same path leads to the real key or, under
// RedirectedUserKey, to the private one.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A value name of this test run's own, so the real "Veltrum" value is never touched.
std::string ValueName() {
    // The id stays the same for the whole process, so TearDown arrives at the same name the test
    // wrote.
    return "VeltrumTest-" + std::to_string(GetCurrentProcessId());
}

// Converts UTF-8 to UTF-16. With length -1 the count includes the terminating zero, which is cut
// off at the end: "tray" gives n = 5 and a result of 4 characters.
std::wstring Wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(wide.size() - 1);
    return wide;
}

struct Value {
    // Starts as not found, so a Run key that is missing altogether reads the same as a missing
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
    // The first query passes no buffer and learns only the type and the size in bytes; the second
    // fetches the data.
    v.status = RegQueryValueExW(key, Wide(name).c_str(), nullptr, &v.type, nullptr, &size);
    if (v.status == ERROR_SUCCESS) {
        std::string raw(size, '\0');
        v.status = RegQueryValueExW(key, Wide(name).c_str(), nullptr, &v.type,
                                    reinterpret_cast<BYTE*>(raw.data()), &size);
        // Size counts bytes, so it is divided by the character size. Assigning with a length keeps
        // the stored zero, which the tests compare too.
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
        // Opens the key if it exists and creates it otherwise, so existing values are left alone.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Deletes both names whichever of them the test wrote; the result for an absent one is
    // ignored. It runs after a failed assertion as well, so no test value stays in the user's Run
    // key.
    void TearDown() override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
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
    // The path has a space, so the quotes must enclose it alone, with the argument outside. The
    // zero is added separately because building a wstring from a literal stops at its first zero.
    EXPECT_EQ(v.bytes, std::wstring(L"\"C:\\Program Files\\Veltrum\\veltrum.exe\" tray") + L'\0');
}

TEST_F(WindowsAutostartTest, APathBeyondAsciiIsStoredAsItsCharacters) {
    // The bytes C3 A9 and D0 9F are UTF-8 for U+00E9 and U+041F. Each pair must become one UTF-16
    // character, not two characters of a code page.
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
    // The neighbour's name begins with the removed name, so a removal that matched by prefix would
    // be caught.
    store_->SetEntry(ValueName() + "-neighbour", "C:\\y\\other.exe", "tray");
    store_->RemoveEntry(ValueName());
    EXPECT_EQ(ReadValue(ValueName()).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadValue(ValueName() + "-neighbour").status, ERROR_SUCCESS);
}

TEST_F(WindowsAutostartTest, RemovingAnAbsentValueLeavesTheKeyAsItWas) {
    store_->SetEntry(ValueName() + "-neighbour", "C:\\y\\other.exe", "tray");
    // Must return without throwing, although there is no value of that name.
    store_->RemoveEntry(ValueName());
    EXPECT_EQ(ReadValue(ValueName()).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadValue(ValueName() + "-neighbour").bytes,
              std::wstring(L"\"C:\\y\\other.exe\" tray") + L'\0');
}

// HKEY_CURRENT_USER seen through a key of the test's own, so the user's real Run
// key is never touched; with a Run key below it only when runKeyRights are given,
// granting the user those rights (SDDL hex) and no more.
class RedirectedUserKey {
public:
    explicit RedirectedUserKey(const wchar_t* runKeyRights) {
        root_ = L"Software\\VeltrumTestRoot-" + std::to_wstring(GetCurrentProcessId());
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, root_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        // Done before the override, and through key_ directly, so the restricted key is in place
        // when the redirection starts.
        if (runKeyRights) MakeRunKey(runKeyRights);
        // From here on, whatever this process opens under HKEY_CURRENT_USER lands below key_,
        // including the store's calls and ReadValue's.
        EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, key_), ERROR_SUCCESS);
    }
    ~RedirectedUserKey() {
        // The override has to go first: root_ is a path in the real user key, and the delete at
        // the end would otherwise look for it inside key_.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        // The Run key grants no deletion: its owner opens it up first.
        HKEY run = nullptr;
        if (RegOpenKeyExW(key_, kRunKey, 0, WRITE_DAC, &run) == ERROR_SUCCESS) {
            SECURITY_DESCRIPTOR open{};
            InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
            // A list that is present but null grants everyone full access; an empty list would
            // grant nobody anything.
            SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
            RegSetKeySecurity(run, DACL_SECURITY_INFORMATION, &open);
            RegCloseKey(run);
        }
        RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    }

    // The handle stays owned by this object, which closes it on destruction; callers must not
    // close it.
    HKEY Key() const { return key_; }

private:
    // A separate void function because the fatal ASSERT macros return from the function they stand
    // in, which a constructor does not allow.
    void MakeRunKey(const wchar_t* rights) {
        // The user's own SID in the access list: "D:P(A;;<rights>;;;<sid>)".
        HANDLE token = nullptr;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        char buffer[256];
        DWORD size = 0;
        ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
        CloseHandle(token);
        wchar_t* sid = nullptr;
        // The Sid pointer leads into buffer itself, so the buffer must still be alive here; the
        // token handle is no longer needed.
        ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid));
        // P protects the list from inherited entries, so the single allow entry is all it holds.
        // With rights "0x3" it reads D:P(A;;0x3;;;<sid>).
        const std::wstring sddl = std::wstring(L"D:P(A;;") + rights + L";;;" + sid + L")";
        LocalFree(sid);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        HKEY run = nullptr;
        // The security attributes take effect when the key is created; opening an existing key
        // would ignore them.
        ASSERT_EQ(RegCreateKeyExW(key_, kRunKey, 0, nullptr, 0, KEY_QUERY_VALUE, &attributes, &run,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(run);
        LocalFree(descriptor);
    }

    std::wstring root_;
    HKEY key_ = nullptr;
};

TEST(WindowsAutostartRightsTest, ARunKeyThatCannotBeOpenedIsReportedAsARefusedWrite) {
    RedirectedUserKey user(nullptr);  // no Run key at all
    std::unique_ptr<AutostartStore> store = MakeUserAutostartStore();
    try {
        // The real value name can be used here because the redirection keeps the call away from
        // the user's own key.
        store->SetEntry("Veltrum", "C:\\x\\veltrum.exe", "tray");
        ADD_FAILURE() << "the option stayed on without an entry, and nothing said so";
    } catch (const EAutostartError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Veltrum'");
    }
    HKEY run = nullptr;
    // Looks through the private key's handle, to show that the refused write did not create the
    // key as a side effect.
    EXPECT_NE(RegOpenKeyExW(user.Key(), kRunKey, 0, KEY_READ, &run), ERROR_SUCCESS)
        << "the Run key is never created";
    store->RemoveEntry("Veltrum");  // nothing to remove: not reported
}

// Shows that the store asks for no more than it needs: opening the key with any right beyond query
// and set would be refused, and SetEntry would fail.
TEST(WindowsAutostartRightsTest, ARunKeyGrantingOnlySetAndQueryTakesTheEntry) {
    // KEY_QUERY_VALUE | KEY_SET_VALUE, and nothing else.
    RedirectedUserKey user(L"0x3");
    HKEY probe = nullptr;
    // Asking for every right must fail here. If it succeeds, the access list is not being enforced
    // and the test would prove nothing, so it is skipped.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &probe) == ERROR_SUCCESS) {
        RegCloseKey(probe);
        GTEST_SKIP() << "this system grants every right on the key whatever its access list";
    }
    std::unique_ptr<AutostartStore> store = MakeUserAutostartStore();
    store->SetEntry("Veltrum", "C:\\x\\veltrum.exe", "tray");
    EXPECT_EQ(ReadValue("Veltrum").bytes, std::wstring(L"\"C:\\x\\veltrum.exe\" tray") + L'\0');
    store->RemoveEntry("Veltrum");
    EXPECT_EQ(ReadValue("Veltrum").status, ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace vel
