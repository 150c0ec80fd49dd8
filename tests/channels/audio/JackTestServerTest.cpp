// The tests' own JACK servers beside each other: one that ends must leave the
// user's JACK metadata database, which every client of every server of the user
// opens, to the clients of the others.
#include "JackTestServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// The inode of a file, 0 when there is none.
ino_t inodeOf(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(JackTestServer, one_that_ends_leaves_the_users_metadata_in_place_for_the_others)
{
    AudioTest::JackTestServer lasting;
    ASSERT_TRUE(lasting.isUp());
    const std::string region = "/dev/shm/jack_db-" + std::to_string(geteuid()) + "/__db.001";
    const ino_t before = inodeOf(region);
    if (before == 0)
        GTEST_SKIP() << "this libjack keeps no metadata database at " << region;

    {
        AudioTest::JackTestServer ending;
        ASSERT_TRUE(ending.isUp());
        ending.shutDown();
    }
    // The same database: neither removed nor made again.
    EXPECT_EQ(before, inodeOf(region));
}
