// Enciphers the about box's text and prints the byte-by-byte assignments that the
// box's show handler pastes in: "k[i] = 0x..;" for the key, "d[i] = 0x..;" for the
// ciphertext.
//
//   encipher_about [--key HEX | --key-size N] TEXT
//
// TEXT may hold the escapes \n, \t and \\, and otherwise only ASCII: the box shows
// its text as Latin-1, so the bytes of a UTF-8 character would show as others.
// Without --key a random key of N bytes (227 unless told) is made. The result is
// deciphered again before it is printed.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/AboutText.h"

namespace {

constexpr std::size_t kMaxKeySize = 65536;

std::vector<std::uint8_t> ParseHex(const std::string& hex) {
    if (hex.empty()) throw std::invalid_argument("the key is empty");
    if (hex.size() % 2 != 0) throw std::invalid_argument("the key needs two hex digits per byte");
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument(std::string("not a hex digit in the key: ") + c);
    };
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    }
    return bytes;
}

// Digits only: stoul would take "-1" as a huge size and "12x" as 12.
std::size_t ParseKeySize(const std::string& text) {
    std::size_t size = 0;
    bool valid = !text.empty();
    for (char c : text) {
        if (c < '0' || c > '9' || size > kMaxKeySize) {
            valid = false;
            break;
        }
        size = size * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!valid || size == 0 || size > kMaxKeySize) {
        throw std::invalid_argument("the key size must be a number from 1 to " +
                                    std::to_string(kMaxKeySize));
    }
    return size;
}

void CheckAscii(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            char message[96];
            std::snprintf(message, sizeof message,
                          "the text may hold only ASCII; byte 0x%02x at %zu is not", byte, i);
            throw std::invalid_argument(message);
        }
    }
}

std::vector<std::uint8_t> RandomKey(std::size_t size) {
    std::random_device device;
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> key(size);
    for (auto& b : key) b = static_cast<std::uint8_t>(byte(device));
    return key;
}

std::string Unescape(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const char next = text[++i];
        result += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return result;
}

void PrintAssignments(const char* name, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::printf("    %s[%zu] = 0x%02x;\n", name, i, static_cast<unsigned>(bytes[i]));
    }
}

int Usage() {
    std::fprintf(stderr, "usage: encipher_about [--key HEX | --key-size N] TEXT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::uint8_t> key;
        std::size_t keySize = 227;
        std::string text;
        bool haveText = false;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--key" || arg == "--key-size") {
                if (i + 1 == argc) return Usage();  // the option is not the text
                const std::string value = argv[++i];
                if (arg == "--key") {
                    key = ParseHex(value);
                } else {
                    keySize = ParseKeySize(value);
                }
            } else if (!haveText) {
                text = Unescape(arg);
                haveText = true;
            } else {
                return Usage();
            }
        }
        if (!haveText) return Usage();
        CheckAscii(text);
        if (key.empty()) key = RandomKey(keySize);

        const std::vector<std::uint8_t> data = vel::EncodeText(key, text);
        if (vel::DecodeText(key, data) != text) {
            std::fprintf(stderr, "encipher_about: the ciphertext does not decode back\n");
            return 1;
        }
        std::printf("    // key: %zu bytes, ciphertext: %zu bytes\n", key.size(), data.size());
        PrintAssignments("k", key);
        PrintAssignments("d", data);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "encipher_about: %s\n", e.what());
        return 1;
    }
}
