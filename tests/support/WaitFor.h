// Waits that fail the test. Qt's QTRY_*, QVERIFY and QCOMPARE do not fail a gtest
// test: they record a QTest failure gtest never sees and return, so the test passes.
#pragma once

#include <gtest/gtest.h>
#include <QTest>

namespace vel::test {

// How long a wait runs the event loop before it gives up: Qt's QTRY_ default.
inline constexpr int kSoonMs = 5000;

}  // namespace vel::test

// Runs the event loop until the condition holds, at most kSoonMs; then fails the
// test and returns (ASSERT_) or goes on (EXPECT_). Takes a message with <<.
#define ASSERT_SOON(...)                                                                       \
    ASSERT_TRUE(                                                                               \
        QTest::qWaitFor([&] { return static_cast<bool>(__VA_ARGS__); }, ::vel::test::kSoonMs)) \
        << "not true within " << ::vel::test::kSoonMs << " ms: " #__VA_ARGS__
#define EXPECT_SOON(...)                                                                       \
    EXPECT_TRUE(                                                                               \
        QTest::qWaitFor([&] { return static_cast<bool>(__VA_ARGS__); }, ::vel::test::kSoonMs)) \
        << "not true within " << ::vel::test::kSoonMs << " ms: " #__VA_ARGS__

// Waits until actual == expected, at most kSoonMs; then fails with both values shown.
#define ASSERT_SOON_EQ(actual, expected)                                                     \
    switch (0)                                                                               \
    case 0:                                                                                  \
    default:                                                                                 \
        if (QTest::qWaitFor([&] { return (actual) == (expected); }, ::vel::test::kSoonMs)) { \
        } else                                                                               \
            ASSERT_EQ(actual, expected) << "within " << ::vel::test::kSoonMs << " ms"
