/*
 * Opens DLLs with LoadLibraryExW behind the Module interface. The returned object holds one load
 * reference and gives it back when destroyed, so addresses from Find must not outlive it.
 */
#include <windows.h>

#include "platform/Module.h"
#include "platform/WinText.h"

namespace vel {

namespace {

class WinModule final : public Module {
public:
    explicit WinModule(HMODULE handle) : handle_(handle) {}
    ~WinModule() override { FreeLibrary(handle_); }
    void* Find(const char* name) const override {
        return reinterpret_cast<void*>(GetProcAddress(handle_, name));
    }

private:
    HMODULE handle_;
};

}  // namespace

// LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR lets the module's own dependencies be found beside it, and
// needs path to be fully qualified.
std::unique_ptr<Module> OpenModule(const std::string& path, std::string& error) {
    // Only the named file: no search of the program's or the system's folders.
    HMODULE handle =
        LoadLibraryExW(Widen(path).c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!handle) {
        error = "cannot open " + path + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return std::make_unique<WinModule>(handle);
}

std::string ModuleFileName(const std::string& base) {
    return base + ".dll";
}

}  // namespace vel
