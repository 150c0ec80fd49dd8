// The test sender's gathering write layer: records go out in order, the tail of
// a write goes out without a flush and without more writes, a flush empties
// the layer at once, a full socket makes OpenSSL come back without losing a
// byte; and over Ice every call of a sweep of sizes around TLS record
// boundaries is answered, on the same anonymous Diffie-Hellman TLS 1.2 link.

#include "GatheringSocketBio.h"
#include "TestCommunicator.h"
#include "TestSender.h"

#include <Ice/Ice.h>
#include <IceSSL/ConnectionInfo.h>

#include <openssl/bio.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using TestPeer::GatheringSocketBio;

namespace {

// A connected pair of stream sockets: the BIO writes into `writer`.
struct SocketPair
{
    int writer = -1;
    int reader = -1;
    SocketPair()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            writer = fds[0];
            reader = fds[1];
        }
    }
    ~SocketPair()
    {
        close(writer);
        close(reader);
    }
};

std::unique_ptr<BIO, decltype(&BIO_free)> gatheringBio(int fd)
{
    return {GatheringSocketBio::create(fd), &BIO_free};
}

// Bytes 0, 1, 2 ... of a stream, from `offset` on.
std::vector<char> streamBytes(std::size_t offset, std::size_t count)
{
    std::vector<char> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((offset + i) * 7 % 251);
    return bytes;
}

// Reads `count` bytes, waiting up to 10 s for each arrival; fewer on timeout.
std::vector<char> readBytes(int fd, std::size_t count)
{
    std::vector<char> got;
    std::vector<char> chunk(64 * 1024);
    while (got.size() < count) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, 10000) != 1)
            break;
        const ssize_t n = recv(fd, chunk.data(), chunk.size(), 0);
        if (n <= 0)
            break;
        got.insert(got.end(), chunk.begin(), chunk.begin() + n);
    }
    return got;
}

// Writes records of the given sizes as OpenSSL would: answers the bytes sent.
std::size_t writeRecords(BIO* bio, const std::vector<std::size_t>& sizes)
{
    std::size_t offset = 0;
    for (std::size_t size : sizes) {
        const std::vector<char> record = streamBytes(offset, size);
        EXPECT_EQ(BIO_write(bio, record.data(), static_cast<int>(size)), static_cast<int>(size));
        offset += size;
    }
    return offset;
}

TEST(GatheringSocketBio, records_arrive_in_order_and_the_tail_without_a_flush)
{
    SocketPair sockets;
    auto bio = gatheringBio(sockets.writer);
    ASSERT_TRUE(bio);
    // Past the flush size (one send), then a tail well under it that only the
    // flusher sends.
    std::vector<std::size_t> sizes(20, 16413);
    sizes.push_back(5);
    sizes.push_back(1000);
    const std::size_t total = writeRecords(bio.get(), sizes);
    EXPECT_EQ(readBytes(sockets.reader, total), streamBytes(0, total));
    EXPECT_EQ(BIO_ctrl_wpending(bio.get()), 0u);
}

TEST(GatheringSocketBio, a_flush_sends_everything_gathered_at_once)
{
    SocketPair sockets;
    auto bio = gatheringBio(sockets.writer);
    ASSERT_TRUE(bio);
    const std::size_t total = writeRecords(bio.get(), {517, 16413, 60});
    ASSERT_EQ(BIO_flush(bio.get()), 1);
    EXPECT_EQ(BIO_ctrl_wpending(bio.get()), 0u);
    std::vector<char> got(total + 1);
    const ssize_t n = recv(sockets.reader, got.data(), got.size(), MSG_DONTWAIT);
    ASSERT_EQ(n, static_cast<ssize_t>(total));
    got.resize(total);
    EXPECT_EQ(got, streamBytes(0, total));
}

TEST(GatheringSocketBio, a_full_socket_asks_for_a_retry_and_loses_nothing)
{
    SocketPair sockets;
    const int small = 64 * 1024;
    setsockopt(sockets.writer, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    auto bio = gatheringBio(sockets.writer);
    ASSERT_TRUE(bio);
    // Write as OpenSSL does: a refused record comes again, the same bytes.
    const std::size_t record = 16413;
    std::size_t offset = 0;
    bool refused = false;
    while (!refused && offset < 64u * 1024u * 1024u) {
        const std::vector<char> bytes = streamBytes(offset, record);
        const int n = BIO_write(bio.get(), bytes.data(), static_cast<int>(record));
        if (n == static_cast<int>(record))
            offset += record;
        else
            refused = n < 0 && BIO_should_retry(bio.get()) && BIO_should_write(bio.get());
    }
    ASSERT_TRUE(refused);
    std::vector<char> got;
    std::thread reader([&] { got = readBytes(sockets.reader, offset + record); });
    const std::vector<char> again = streamBytes(offset, record);
    int n = -1;
    for (int tries = 0; tries < 10000 && n < 0; ++tries) {
        n = BIO_write(bio.get(), again.data(), static_cast<int>(record));
        if (n < 0) {
            ASSERT_TRUE(BIO_should_retry(bio.get()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(n, static_cast<int>(record));
    reader.join();
    EXPECT_EQ(got, streamBytes(0, offset + record));
}

// Answers every call with an empty reply.
class EmptyReplies final : public Ice::Blobject
{
public:
    bool ice_invoke(const std::vector<Ice::Byte>&, std::vector<Ice::Byte>& out, const Ice::Current& current) override
    {
        Ice::OutputStream reply(current.adapter->getCommunicator(), current.encoding);
        reply.startEncapsulation();
        reply.endEncapsulation();
        reply.finished(out);
        return true;
    }
};

std::string cipherOf(const Ice::ConnectionPtr& connection)
{
    for (Ice::ConnectionInfoPtr info = connection->getInfo(); info; info = info->underlying)
        if (const IceSSL::ConnectionInfoPtr ssl = IceSSL::ConnectionInfoPtr::dynamicCast(info))
            return ssl->cipher;
    return "";
}

TEST(GatheringSender, every_call_of_a_size_sweep_around_record_boundaries_is_answered)
{
    TestPeer::TestSender sender;
    sender.start();
    TestSupport::TestCommunicator receiverSide(TestSupport::Transport::Ssl);
    Ice::ObjectAdapterPtr adapter =
        receiverSide.get()->createObjectAdapterWithEndpoints("", receiverSide.loopbackEndpoints());
    const Ice::ObjectPrx proxy = adapter->addWithUUID(new EmptyReplies);
    adapter->activate();
    // A record left behind would hold its call's answer back: the time-out
    // turns that into a failure instead of a hang.
    sender.receiver().setReceiver(Receiver::IReceiverIntfPrx::uncheckedCast(
        sender.communicator()->stringToProxy(receiverSide.get()->proxyToString(proxy))->ice_invocationTimeout(20000)));
    // Payloads a little below and above one, two and sixteen records, and past
    // the gathering size, so that some messages end exactly on a record.
    std::vector<TestPeer::ImageUpdate> updates;
    for (std::size_t records : {1u, 2u, 16u, 17u})
        for (int delta = -40; delta <= 40; ++delta) {
            TestPeer::ImageUpdate update;
            update.codec = ZyrCodec::CodecRaw;
            update.width = 1;
            update.height = 1;
            update.data.assign(static_cast<std::size_t>(static_cast<long>(records * 16384) + delta), 0x5a);
            updates.push_back(std::move(update));
        }
    for (const TestPeer::ImageUpdate& update : updates)
        ASSERT_NO_THROW(sender.receiver().pushFrame({update})) << update.data.size() << " bytes";
    const std::string cipher = cipherOf(sender.receiver().receiver()->ice_getConnection());
    // Anonymous Diffie-Hellman over TLS 1.2, as without the gathering layer.
    EXPECT_EQ("ADH-AES256-GCM-SHA384", cipher);
    sender.stop();
}

} // namespace
