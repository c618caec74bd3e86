// Secrets on disk: a file written for its owner alone, and the folders made to hold it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const std::string& path) {
    struct stat found {};
    EXPECT_EQ(::stat(path.c_str(), &found), 0) << path;
    return found.st_mode & 07777;
}

// Under the usual umask a new file is 0644: readable by every user of the machine.
class PrivateFiles : public ::testing::Test {
protected:
    void SetUp() override { previous_ = ::umask(022); }
    void TearDown() override { ::umask(previous_); }

    mode_t previous_ = 0;
    testing::ScratchDirectory scratch_;
};

TEST_F(PrivateFiles, ASecretIsWrittenForItsOwnerAloneAndOthersAsTheUmaskSays) {
    const std::string secret = scratch_.file("secret"), plain = scratch_.file("plain");
    ASSERT_TRUE(write_file_atomically(secret, "salt\n", nullptr, FileAccess::owner_only));
    EXPECT_EQ(mode_of(secret), 0600u);
    EXPECT_FALSE(readable_by_others(secret));
    ASSERT_TRUE(write_file_atomically(plain, "runs\n"));
    EXPECT_EQ(mode_of(plain), 0644u);
    EXPECT_TRUE(readable_by_others(plain));
    // A secret left readable by an earlier program is made private when it is written again.
    ASSERT_TRUE(write_file_atomically(plain, "salt\n", nullptr, FileAccess::owner_only));
    EXPECT_EQ(mode_of(plain), 0600u);
    EXPECT_EQ(testing::read_text(plain), "salt\n");
}

TEST_F(PrivateFiles, MissingFoldersAreMadeForTheirOwnerAndExistingOnesLeftAsTheyAre) {
    const std::string top = scratch_.file("shared"), deep = top + "/data/pyrelite";
    fs::create_directory(top);
    ::chmod(top.c_str(), 0755);
    ASSERT_TRUE(create_private_directories(deep));
    EXPECT_EQ(mode_of(top + "/data"), 0700u);
    EXPECT_EQ(mode_of(deep), 0700u);
    EXPECT_EQ(mode_of(top), 0755u) << "a folder that existed is not ours to change";
    EXPECT_TRUE(create_private_directories(deep)) << "made already";
    testing::write_text(scratch_.file("file"), "");
    EXPECT_FALSE(create_private_directories(scratch_.file("file") + "/below")) << "a file is in the way";
}

}  // namespace
}  // namespace pyrelite
