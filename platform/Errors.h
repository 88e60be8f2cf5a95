#pragma once
// Every failure the program shows the user is an exception carrying the text of the box.

#include <stdexcept>
#include <string>

namespace vel {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text that does not convert: dates, integers, durations.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// "Cannot open file %s"
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& path) : Exception("Cannot open file " + path) {}
};

// "Cannot create file %s"
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path) : Exception("Cannot create file " + path) {}
};

// "Stream read error"
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
};

// "Stream write error"
class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// "Failed to set data for '%s'"
class EAutostartError : public Exception {
public:
    explicit EAutostartError(const std::string& valueName)
        : Exception("Failed to set data for '" + valueName + "'") {}
};

}  // namespace vel
