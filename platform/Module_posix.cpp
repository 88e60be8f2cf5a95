/*
 * Opens shared objects with dlopen behind the Module interface. The returned object owns the
 * handle, so addresses from Find hold only while it lives.
 */
#include <dlfcn.h>

#include "platform/Module.h"

namespace vel {

namespace {

class PosixModule final : public Module {
public:
    explicit PosixModule(void* handle) : handle_(handle) {}
    ~PosixModule() override { dlclose(handle_); }
    void* Find(const char* name) const override { return dlsym(handle_, name); }

private:
    void* handle_;
};

}  // namespace

// RTLD_NOW makes unresolved functions fail here, with a reason, instead of at a later call.
std::unique_ptr<Module> OpenModule(const std::string& path, std::string& error) {
    // RTLD_LOCAL: the module's Qt stays its own business.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot open " + path;
        return nullptr;
    }
    return std::make_unique<PosixModule>(handle);
}

std::string ModuleFileName(const std::string& base) {
    return base + ".so";
}

}  // namespace vel
