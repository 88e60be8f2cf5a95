#include <cstdio>

#include "platform/Console.h"

namespace vel {

namespace {

bool WriteAll(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

}  // namespace

void UseParentConsole() {}

ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;

bool ConsoleOutput::Out(std::string_view text) {
    return WriteAll(stdout, text);
}

bool ConsoleOutput::Err(std::string_view text) {
    return WriteAll(stderr, text);
}

}  // namespace vel
