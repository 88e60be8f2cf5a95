/*
 * Checks the about text's encoder and decoder against each other and against answers worked by
 * hand. The fixed cases pin the decoder's exact output, since a round trip alone would also pass
 * if both sides changed in the same way. Random keys and texts go through EncodeText and back, and
 * random ciphertexts go through a traced decoder that reports one key position per byte. Both
 * random tests seed std::mt19937 with a constant, so a failure comes back on the next run.
 */
#include "ui/plain/AboutText.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::mt19937& random, std::size_t size) {
    Bytes bytes(size);
    // The cast keeps the low 8 bits of each 32-bit draw, so zero and non-ASCII bytes turn up too.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

std::string AsText(const Bytes& bytes) {
    // Copied by iterator, so a zero byte stays in the text and the length equals bytes.size().
    return std::string(bytes.begin(), bytes.end());
}

// Worked by hand from the decoder's steps: the running XOR goes from the back, the
// key moves by (i AND G) + 1 - (c AND H) and wraps.
struct KnownAnswer {
    Bytes key;
    Bytes data;
    Bytes text;
};

TEST(DecodeText, GivesTheKnownAnswers) {
    const std::vector<KnownAnswer> cases = {
        {{0x00}, {0x01, 0x02}, {0xa7, 0xa5}},
        {{0x10, 0x20, 0x40}, {0x00, 0x00, 0x00}, {0xb4, 0x87, 0xb7}},
        {{0x5a}, {0x7e}, {0x80}},
        {{1, 2, 3, 4, 5},
         {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
         {0xa4, 0xad, 0xa4, 0xa0, 0xa2, 0xa6, 0xa3, 0xa2, 0xa3, 0xa6}},
    };
    for (const KnownAnswer& c : cases) {
        EXPECT_EQ(DecodeText(c.key, c.data), AsText(c.text));
    }
}

TEST(DecodeText, EmptyKeyOrCiphertextGivesAnEmptyText) {
    EXPECT_EQ(DecodeText({}, {}), "");
    EXPECT_EQ(DecodeText({1, 2, 3}, {}), "");
    // An empty key gives an empty text here, not an exception; EncodeText throws for the same key
    // as soon as there is text.
    EXPECT_EQ(DecodeText({}, {1, 2, 3}), "");
}

TEST(EncodeText, IsTheExactInverseOfDecodeText) {
    std::mt19937 random(20240105);
    const std::vector<std::size_t> keySizes = {1, 2, 3, 7, 8, 9, 227, 300};
    const std::vector<std::size_t> textSizes = {0, 1, 2, 3, 8, 108, 500};
    for (std::size_t keySize : keySizes) {
        for (std::size_t textSize : textSizes) {
            for (int round = 0; round < 20; ++round) {
                const Bytes key = RandomBytes(random, keySize);
                const std::string text = AsText(RandomBytes(random, textSize));
                const Bytes data = EncodeText(key, text);
                ASSERT_EQ(data.size(), text.size());
                ASSERT_EQ(DecodeText(key, data), text) << keySize << " " << textSize;
            }
        }
    }
}

TEST(EncodeText, NeedsAKeyForAnyText) {
    EXPECT_TRUE(EncodeText({}, "").empty());
    EXPECT_THROW(EncodeText({}, "x"), std::invalid_argument);
}

// Any ciphertext, not only one the encoder made: every character value moves the
// key, so random bytes reach every step size, and small keys wrap most often.
TEST(DecodeText, KeyPositionNeverLeavesTheKey) {
    std::mt19937 random(99);
    for (std::size_t keySize : {1u, 2u, 3u, 4u, 5u, 9u, 227u}) {
        for (int round = 0; round < 200; ++round) {
            const Bytes key = RandomBytes(random, keySize);
            // The length is 1 to 64, never 0, so positions.front() below has an element to read.
            const Bytes data = RandomBytes(random, 1 + random() % 64);
            std::vector<std::ptrdiff_t> positions;
            const std::string text = detail::DecodeTextTraced(key, data, &positions);
            ASSERT_EQ(positions.size(), data.size());
            ASSERT_EQ(positions.front(), 0);
            for (std::ptrdiff_t j : positions) {
                ASSERT_GE(j, 0);
                ASSERT_LT(j, static_cast<std::ptrdiff_t>(keySize));
            }
            ASSERT_EQ(text, DecodeText(key, data));
        }
    }
}

}  // namespace
}  // namespace vel
