// The tests' own JACK servers beside each other: one that ends must leave the
// user's JACK metadata database, which every client of every server of the user
// opens, to the clients of the others.
#include "JackTestServer.h"
#include "OwnMountNamespace.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Whether libjack has mapped JACK's shared memory into this process already.
bool jackMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/dev/shm/jack") != std::string::npos)
            return true;
    return false;
}

// Any other JACK server of the user (another program's, a test run's shared
// one) removes the database when it ends, at a moment nobody chooses: the
// test's servers meet only each other, in a /dev/shm of the test's own. libjack
// keeps what it mapped from the machine's for the life of the process, so only
// a process that has not used JACK yet (as when each test runs on its own)
// can move. Once per process; empty, or why none can be had.
std::string ownSharedMemory()
{
    static const std::string problem = [] {
        if (jackMapped())
            return std::string("this process uses the machine's JACK memory already; the test runs on its own");
        std::string why = TestSupport::enterOwnMountNamespace();
        if (why.empty() && ::mount("tmpfs", "/dev/shm", "tmpfs", 0, "mode=1777") != 0)
            why = std::string("no /dev/shm of its own: ") + std::strerror(errno);
        return why;
    }();
    return problem;
}

// The inode of a file, 0 when there is none.
ino_t inodeOf(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(JackTestServer, one_that_ends_leaves_the_users_metadata_in_place_for_the_others)
{
    if (const std::string why = ownSharedMemory(); !why.empty())
        GTEST_SKIP() << why;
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
