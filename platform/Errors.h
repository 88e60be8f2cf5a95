#pragma once
// Every failure the program shows the user is an exception carrying the text of the box.
// A file's failure also carries its context, as a status does: the file's path and
// the system's reason in plain words, shown on a line of their own below the message.
// what() is the message alone, so a message is kept as it always read.

#include <stdexcept>
#include <string>

namespace vel {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, std::string detail = {})
        : std::runtime_error(message), detail_(std::move(detail)) {}
    // "<path>: <reason>", "<path>" when the reason is not known, or empty.
    const std::string& Detail() const { return detail_; }

private:
    std::string detail_;
};

// The line of context for a failure with the file at path.
inline std::string FileDetail(const std::string& path, const std::string& reason) {
    return reason.empty() ? path : path + ": " + reason;
}

// Text that does not convert: dates, integers, durations.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// "Cannot open file %s"
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& path) : Exception("Cannot open file " + path) {}
    EFOpenError(const std::string& path, const std::string& reason)
        : Exception("Cannot open file " + path, FileDetail(path, reason)) {}
};

// "Cannot create file %s"
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path) : Exception("Cannot create file " + path) {}
    EFCreateError(const std::string& path, const std::string& reason)
        : Exception("Cannot create file " + path, FileDetail(path, reason)) {}
};

// "Stream read error"
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
    EReadError(const std::string& path, const std::string& reason)
        : Exception("Stream read error", FileDetail(path, reason)) {}
};

// "Stream write error"
class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
    EWriteError(const std::string& path, const std::string& reason)
        : Exception("Stream write error", FileDetail(path, reason)) {}
};

// "Failed to set data for '%s'"
class EAutostartError : public Exception {
public:
    explicit EAutostartError(const std::string& valueName)
        : Exception("Failed to set data for '" + valueName + "'") {}
};

}  // namespace vel
