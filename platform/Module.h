#pragma once
// A shared module opened at run time, so that a program links a large library only
// when one of its commands needs it.

#include <memory>
#include <string>

namespace vel {

class Module {
public:
    virtual ~Module() = default;
    // The address of the exported function name; null when there is none.
    virtual void* Find(const char* name) const = 0;
};

// Opens the module at path; null with the system's reason in error when it cannot.
std::unique_ptr<Module> OpenModule(const std::string& path, std::string& error);

// The module file name of base on this system: "base.so", "base.dll".
std::string ModuleFileName(const std::string& base);

}  // namespace vel
