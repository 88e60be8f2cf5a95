#include <windows.h>

#include <memory>
#include <string>

#include "platform/Autostart.h"
#include "platform/Errors.h"

namespace vel {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    // The first call only measures, the second fills the string. The explicit length means no
    // terminating NUL is counted.
    const int size = static_cast<int>(text.size());
    const int wideSize = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wideSize);
    return wide;
}

class RegistryAutostartStore final : public AutostartStore {
public:
    void SetEntry(const std::string& name, const std::string& executable,
                  const std::string& argument) override {
        HKEY key = nullptr;
        // The Run key is never created here. Only the rights a value needs: a key that
        // grants no more (a managed profile) still takes the entry. A key that cannot
        // be opened is refused as a write is, so the option never stays on silently.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS) {
            throw EAutostartError(name);
        }
        const std::wstring data = Widen("\"" + executable + "\" " + argument);
        const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        const LSTATUS result = RegSetValueExW(key, Widen(name).c_str(), 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(data.c_str()), bytes);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) throw EAutostartError(name);
    }

    void RemoveEntry(const std::string& name) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
            return;
        }
        RegDeleteValueW(key, Widen(name).c_str());
        RegCloseKey(key);
    }
};

}  // namespace

std::unique_ptr<AutostartStore> MakeUserAutostartStore() {
    return std::make_unique<RegistryAutostartStore>();
}

}  // namespace vel
