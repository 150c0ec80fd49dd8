/*
 * Checks traffic and screen update counts. Bytes travel in two steps: the VRXIceStats hooks add to
 * counters shared by the whole process, and setBandwidthSent or setBandwidthReceived moves what
 * has gathered there into the totals of one VRXStatistics. Because of that sharing, bytes left by
 * one test would show up in the next, so the fixture drains both counters first.
 */
#include "TestCommunicator.h"
#include "VRXIceStats.h"
#include "VRXStatistics.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Utilities::VRXIceStats;
using Utilities::VRXStatistics;

namespace {

// Every test starts with drained process-wide counters.
class StatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taking a count also sets it back to zero; the returned value is of no use here.
        VRXIceStats::takeBytesSent();
        VRXIceStats::takeBytesReceived();
    }
};

} // namespace

TEST_F(StatisticsTest, drain_adds_what_the_hook_counted_once)
{
    VRXStatistics stats;
    stats.setBandwidthSent();
    EXPECT_EQ(stats.getBandwidthSent(), 0u);

    VRXIceStats::bytesSent("tcp", 100);
    VRXIceStats::bytesSent("ssl", 200);
    VRXIceStats::bytesReceived("tcp", 7);
    // Both protocols go into one total, 100 + 200 = 300. The 7 received bytes wait for their own
    // drain, and a second drain finds 0 to add.
    stats.setBandwidthSent();
    EXPECT_EQ(stats.getBandwidthSent(), 300u);
    EXPECT_EQ(stats.getBandwidthReceived(), 0u);
    stats.setBandwidthSent();
    EXPECT_EQ(stats.getBandwidthSent(), 300u);
    stats.setBandwidthReceived();
    EXPECT_EQ(stats.getBandwidthReceived(), 7u);
    EXPECT_EQ(VRXIceStats::takeBytesSent(), 0);
}

TEST_F(StatisticsTest, counts_of_concurrent_hooks_are_neither_lost_nor_doubled)
{
    VRXStatistics stats;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&stats] {
            for (int i = 0; i < 10000; ++i) {
                VRXIceStats::bytesReceived("tcp", 3);
                // Each thread drains 100 times while the others count, so a drain that read and
                // cleared in two steps could lose bytes.
                if (i % 100 == 0)
                    stats.setBandwidthReceived();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Picks up what was counted after the last drain inside the threads, for 4 * 10000 * 3 =
    // 120000 bytes.
    stats.setBandwidthReceived();
    EXPECT_EQ(stats.getBandwidthReceived(), 4u * 10000u * 3u);
}

TEST_F(StatisticsTest, update_counters_follow_the_image_pipeline)
{
    VRXStatistics stats;
    // Copies add up to 2 + 1 and modifications to 5 + 0, while the framebuffer count rises by one
    // per call. Byte amounts may be negative: 4096 - 96 = 4000.
    stats.setFramebufferUpdates(2, 5);
    stats.setFramebufferUpdates(1, 0);
    stats.setNumFrameBufferBytesUpdated(4096);
    stats.setNumFrameBufferBytesUpdated(-96);
    EXPECT_EQ(stats.getNumCopyUpdates(), 3);
    EXPECT_EQ(stats.getNumModifyUpdates(), 5);
    EXPECT_EQ(stats.getNumFramebufferUpdates(), 2);
    EXPECT_EQ(stats.getNumFrameBufferBytesUpdated(), 4000);
    EXPECT_EQ(stats.getNumInputUpdates(), 0);
    stats.setMouseUpdates();
    stats.setKeyboardUpdates();
    EXPECT_EQ(stats.getNumInputUpdates(), 2);
}

TEST_F(StatisticsTest, communicator_observer_counts_real_traffic_both_ways)
{
    TestSupport::TestCommunicator server;
    TestSupport::TestCommunicator client(TestSupport::Transport::Tcp, {}, new VRXIceStats);
    Ice::ObjectAdapterPtr adapter = server.get()->createObjectAdapterWithEndpoints("", server.loopbackEndpoints());
    adapter->activate();
    Ice::ObjectPrx target = client.get()->stringToProxy(
        adapter->createProxy(Ice::stringToIdentity("none"))->ice_toString());
    // No servant has the identity "none", so the ping ends in ObjectNotExistException, but only
    // after a request and a reply have crossed the connection.
    try {
        target->ice_ping();
    } catch (const Ice::ObjectNotExistException&) {
    }
    VRXStatistics stats;
    stats.setBandwidthSent();
    stats.setBandwidthReceived();
    // At least the validate-connection message and one request and reply.
    EXPECT_GT(stats.getBandwidthSent(), 14u);
    EXPECT_GT(stats.getBandwidthReceived(), 14u);
}
