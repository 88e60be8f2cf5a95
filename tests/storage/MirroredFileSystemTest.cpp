/*
 * Runs MirroredFileSystem on a temporary local folder, first alone and then with a SharedCopy that
 * repeats the local files into a second temporary folder. Each test acts through the mirrored
 * layer and then reads the folders directly. The copy has to be idle before the shared folder says
 * anything, so WaitIdle comes between a save and the look at its copy.
 */
#include "storage/MirroredFileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using namespace std::chrono_literals;

class MirroredFileSystemTest : public testing::Test {
protected:
    // Until this is called, files_ works without a copy. The copied files land below the shared
    // folder in one named after the id given here, hence "0123456789abcdef/Acme.velp".
    void CopyTo(const test::TempDir& shared) {
        files_.SetCopy(std::make_unique<SharedCopy>(
            DefaultFileSystem(), clock_,
            SharedCopyConfig{local_.Path(), shared.Path(), "0123456789abcdef", "office", "1.0"}));
    }
    // The test's file has 32 bytes. The 8 new bytes land at offset 16, and `was` has to match the
    // 16 bytes before them, so Patch('a', ...) works again after an earlier patch while Patch('x',
    // ...) is refused.
    bool Patch(char was, char now) {
        return files_.PatchContents(local_.File("Acme.velp"), 32, 16, std::string(16, was),
                                    std::string(8, now));
    }

    test::TempDir local_, shared_;
    test::FakeClock clock_;
    // Declared last and so destroyed first, before the clock and the folders that its copy was
    // given.
    MirroredFileSystem files_{DefaultFileSystem(), local_.Path()};
};

// A tick's save writes its 8 bytes in place through this layer as it does without it.
TEST_F(MirroredFileSystemTest, AnInPlaceSaveStaysInPlaceAndTheCopyFollowsIt) {
    local_.Write("Acme.velp", std::string(16, 'a') + std::string(16, 'b'));
    ASSERT_TRUE(Patch('a', '1'));
    EXPECT_EQ(local_.Read("Acme.velp"),
              std::string(16, 'a') + std::string(8, '1') + std::string(8, 'b'));

    CopyTo(shared_);
    // Lets any work begun by attaching the copy end before the next patch.
    ASSERT_TRUE(files_.Copy()->WaitIdle(10s));
    ASSERT_TRUE(Patch('a', '2'));
    ASSERT_TRUE(files_.Copy()->WaitIdle(10s));
    const std::string patched = std::string(16, 'a') + std::string(8, '2') + std::string(8, 'b');
    EXPECT_EQ(local_.Read("Acme.velp"), patched);
    EXPECT_EQ(shared_.Read("0123456789abcdef/Acme.velp"), patched);

    // A patch that is refused (other bytes than the caller knows) copies nothing new.
    shared_.Write("0123456789abcdef/Acme.velp", "older");
    // "older" serves as a marker: a copy started by the refused patch would overwrite it.
    EXPECT_FALSE(Patch('x', '3'));
    ASSERT_TRUE(files_.Copy()->WaitIdle(10s));
    EXPECT_EQ(shared_.Read("0123456789abcdef/Acme.velp"), "older");
}

TEST_F(MirroredFileSystemTest, AFolderThatCannotBeReadFailsWithTheSystemsReason) {
    const std::string missing = local_.File("missing");
    std::vector<DirEntry> native, mirrored;
    std::string nativeReason, mirroredReason;
    ASSERT_FALSE(DefaultFileSystem().ReadDirectory(missing, native, nativeReason));
    EXPECT_FALSE(files_.ReadDirectory(missing, mirrored, mirroredReason));
    EXPECT_EQ(mirroredReason, nativeReason);
    // Without this check, two empty reasons would pass as equal.
    EXPECT_FALSE(mirroredReason.empty());
}

}  // namespace
}  // namespace vel
