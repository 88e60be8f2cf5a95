// What the error box says: the message as it always read, and the file with the
// system's reason on a line of its own.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "platform/Errors.h"
#include "ui/ErrorBox.h"

namespace vel {
namespace {

// A full stop goes on a line that ends in other text, "Stream write error" giving "Stream write
// error.", while "Invalid input." gets no second one. With two lines each is ended on its own. The
// last case pins the exceptions: neither the line that ends in a space nor the empty one after the
// final line break gets a stop.
TEST(ErrorBoxTextTest, EachLineEndsAsTheMessageAlwaysDid) {
    const struct {
        const char* Message;
        const char* Shown;
    } cases[] = {
        {"Stream write error", "Stream write error."},
        {"Invalid input.", "Invalid input."},
        {"Out of memory\n/a/settings: No space left on the disk",
         "Out of memory.\n/a/settings: No space left on the disk."},
        {"Cannot open file /a/b.velp\n/a/b.velp", "Cannot open file /a/b.velp.\n/a/b.velp."},
        {"ends in a space \n", "ends in a space \n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.Message), c.Shown) << c.Message;
}

TEST(ErrorBoxTextTest, AFailureWithContextShowsItBelowTheMessage) {
    const struct {
        const char* What;
        // Holding the failure as an exception_ptr lets one table carry unrelated exception types;
        // rethrowing it brings back the concrete type, which a copy into std::exception would
        // slice away.
        std::exception_ptr Failure;
        std::string Shown;
    } cases[] = {
        {"write", std::make_exception_ptr(EWriteError("/a/p.velp", "No space left on the disk")),
         "Stream write error\n/a/p.velp: No space left on the disk"},
        {"read", std::make_exception_ptr(EReadError("/a/settings", "")),
         "Stream read error\n/a/settings"},
        {"create", std::make_exception_ptr(EFCreateError("/opt/v/settings", "Access denied")),
         "Cannot create file /opt/v/settings\n/opt/v/settings: Access denied"},
        {"no context", std::make_exception_ptr(EFOpenError("/a/b.velp")),
         "Cannot open file /a/b.velp"},
        {"not ours", std::make_exception_ptr(std::runtime_error("plain")), "plain"},
        {"memory", std::make_exception_ptr(std::bad_alloc()), "Out of memory"},
    };
    for (const auto& c : cases) {
        try {
            std::rethrow_exception(c.Failure);
        } catch (const std::exception& e) {
            // An empty reason leaves the file name alone, with no colon after it, and a failure
            // that carries no context gives a single line. No stops are added here; that is left
            // to ErrorBoxText.
            EXPECT_EQ(ExceptionMessage(e), c.Shown) << c.What;
        }
    }
}

}  // namespace
}  // namespace vel
