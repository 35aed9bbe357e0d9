// Which file a name stands for: links of both kinds lead to the file itself, and two files are
// one only when both device and inode agree.
#include "files/file_identity.h"

#include "support/streams.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace itersolve;

namespace {

TEST(FileIdentity, LinksOfBothKindsAreTheFileItself)
{
    const TempFile file("4 1 1\n");
    const std::string hard = file.path() + ".hard";
    const std::string symbolic = file.path() + ".symbolic";
    std::filesystem::create_hard_link(file.path(), hard);
    std::filesystem::create_symlink(file.path(), symbolic);
    EXPECT_EQ(identityOfPath(hard), identityOfPath(file.path()));
    EXPECT_EQ(identityOfPath(symbolic), identityOfPath(file.path()));
    const TempFile other("4 1 1\n");
    EXPECT_NE(identityOfPath(other.path()), identityOfPath(file.path()));
    EXPECT_EQ(identityOfPath(file.path() + ".missing"), std::nullopt);
    unlink(hard.c_str());
    unlink(symbolic.c_str());
}

TEST(FileIdentity, TheSameInodeOnAnotherDeviceIsAnotherFile)
{
    EXPECT_NE((FileIdentity{1, 42}), (FileIdentity{2, 42}));
    EXPECT_NE((FileIdentity{1, 42}), (FileIdentity{1, 43}));
    EXPECT_EQ((FileIdentity{1, 42}), (FileIdentity{1, 42}));
}

} // namespace
