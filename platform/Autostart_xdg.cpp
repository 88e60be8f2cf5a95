/*
 * Writes and removes desktop entries in the autostart folder below the user's configuration
 * folder. The store gets that folder once, when it is made, from XDG_CONFIG_HOME or else the home
 * folder; an empty one means there is no place for entries. Setting an entry checks the name,
 * makes the folders, then hands the whole text to the file system object. The command passes
 * through two layers of escaping, whose order matters.
 */
#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Errors.h"
#include "platform/XdgAutostart.h"

namespace vel {

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p; folders made here are the user's own (0700), as the base directory rules ask.
bool MakeFolders(const std::string& dir) {
    // Takes each prefix that ends before a slash or at the end: "/home/u/.config" tries "/home",
    // "/home/u", then the whole. Starting at 1 skips the root.
    for (std::size_t end = 1; end <= dir.size(); ++end) {
        if (end < dir.size() && dir[end] != '/') continue;
        const std::string prefix = dir.substr(0, end);
        if (prefix.back() == '/' || IsFolder(prefix)) continue;
        // Another process may make the folder after the check above, so EEXIST counts as success,
        // but only if a folder is what stands there.
        if (::mkdir(prefix.c_str(), 0700) != 0 && !(errno == EEXIST && IsFolder(prefix))) {
            return false;
        }
    }
    return true;
}

bool IsReservedInExec(char c) {
    return std::string_view(" \t\n\r\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos;
}

// One Exec argument: quoted when asked or needed, with "%" doubled so that it is no field code.
std::string ExecArgument(const std::string& text, bool alwaysQuote) {
    // Empty text needs quotes too, or the argument would vanish from the command line.
    bool quote = alwaysQuote || text.empty();
    for (char c : text) quote = quote || IsReservedInExec(c);
    std::string out;
    if (quote) out += '"';
    for (char c : text) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

// The escapes of a desktop entry string value; a launcher undoes them before anything else.
std::string StringValue(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == ' ' && i == 0) {
            out += "\\s";  // a leading blank would be trimmed
        } else {
            out += c;
        }
    }
    return out;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

std::string XdgConfigHome(const char* xdgConfigHome, const char* home) {
    // A relative path counts as unset, and the home folder is tried next.
    if (IsAbsolute(xdgConfigHome)) return xdgConfigHome;
    if (IsAbsolute(home)) return JoinPath(home, ".config");
    return {};
}

std::string DesktopExecValue(const std::string& executable, const std::string& argument) {
    // Quoting comes first because a launcher undoes the string escapes first. A "$" in the path
    // becomes "\$" and is stored as "\\$".
    return StringValue(ExecArgument(executable, true) + " " + ExecArgument(argument, false));
}

XdgAutostartStore::XdgAutostartStore(FileSystem& fs, std::string configHome)
    : fs_(fs), configHome_(std::move(configHome)) {}

std::string XdgAutostartStore::EntryPath(const std::string& name) const {
    // A slash would lead to another folder and a NUL would cut the path short; the explicit length
    // 2 keeps that NUL in the searched set.
    if (configHome_.empty() || name.empty() ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        return {};
    }
    return JoinPath(JoinPath(configHome_, "autostart"), name + ".desktop");
}

void XdgAutostartStore::SetEntry(const std::string& name, const std::string& executable,
                                 const std::string& argument) {
    // No configuration folder is passed over silently, while an unusable name or folder throws
    // below.
    if (configHome_.empty()) return;
    const std::string path = EntryPath(name);
    if (path.empty() || !MakeFolders(JoinPath(configHome_, "autostart"))) {
        throw EAutostartError(name);
    }
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + StringValue(name) + "\n";
    entry += "Exec=" + DesktopExecValue(executable, argument) + "\n";
    entry += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
    try {
        fs_.ReplaceContents(path, entry);
    } catch (const Exception&) {
        throw EAutostartError(name);
    }
}

void XdgAutostartStore::RemoveEntry(const std::string& name) {
    const std::string path = EntryPath(name);
    if (!path.empty()) fs_.RemoveFile(path);
}

std::unique_ptr<AutostartStore> MakeUserAutostartStore() {
    const char* home = std::getenv("HOME");
    std::string homeFromPasswd;
    if (!IsAbsolute(home)) {
        if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir) {
            // Copied because a later getpwuid call may overwrite the record it returned.
            homeFromPasswd = user->pw_dir;
            home = homeFromPasswd.c_str();
        }
    }
    return std::make_unique<XdgAutostartStore>(DefaultFileSystem(),
                                               XdgConfigHome(std::getenv("XDG_CONFIG_HOME"), home));
}

}  // namespace vel
