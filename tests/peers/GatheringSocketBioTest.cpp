// The test sender's gathering write layer: records go out in order, the tail of
// a write goes out without a flush and without more writes (at once when its
// last record is a short one), a flush empties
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

// The bytes the socket holds now, without waiting: exactly count expected.
std::vector<char> readNow(int fd, std::size_t count)
{
    std::vector<char> got(count + 1);
    const ssize_t n = recv(fd, got.data(), got.size(), MSG_DONTWAIT);
    got.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return got;
}

// A writer whose socket takes no more than about `bytes` unread.
void shrinkSendBuffer(int fd, int bytes)
{
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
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

// TLS records as OpenSSL writes them: a 5-byte header whose last two bytes
// are the length of the body after it.
std::vector<char> tlsRecord(std::size_t body, char fill)
{
    std::vector<char> record(5 + body, fill);
    record[0] = 23;
    record[1] = 3;
    record[2] = 3;
    record[3] = static_cast<char>(body >> 8);
    record[4] = static_cast<char>(body & 0xFF);
    return record;
}

// The short record that ends OpenSSL's write goes out with the write, not a
// flusher's delay later: the end of an Ice message is not held back.
TEST(GatheringSocketBio, a_short_record_ends_the_write_and_goes_out_at_once)
{
    SocketPair sockets;
    auto bio = gatheringBio(sockets.writer);
    ASSERT_TRUE(bio);
    std::vector<char> written;
    for (std::size_t body : {16408u, 16408u, 16408u, 700u}) {
        const std::vector<char> record = tlsRecord(body, static_cast<char>(body & 0x7F));
        ASSERT_EQ(BIO_write(bio.get(), record.data(), static_cast<int>(record.size())),
                  static_cast<int>(record.size()));
        written.insert(written.end(), record.begin(), record.end());
    }
    EXPECT_EQ(BIO_ctrl_wpending(bio.get()), 0u);
    EXPECT_EQ(readNow(sockets.reader, written.size()), written);
}

// When the socket cannot take the write's end, its last record goes back to
// OpenSSL as a retry (Ice then waits for the socket), and comes out once only.
TEST(GatheringSocketBio, a_short_record_that_finds_the_socket_full_comes_again_and_out_once)
{
    SocketPair sockets;
    shrinkSendBuffer(sockets.writer, 32 * 1024);
    auto bio = gatheringBio(sockets.writer);
    ASSERT_TRUE(bio);
    std::vector<char> written;
    for (int i = 0; i < 15; ++i) { // gathered, under the flush size
        const std::vector<char> record = tlsRecord(16408, static_cast<char>(i));
        ASSERT_EQ(BIO_write(bio.get(), record.data(), static_cast<int>(record.size())),
                  static_cast<int>(record.size()));
        written.insert(written.end(), record.begin(), record.end());
    }
    const std::vector<char> last = tlsRecord(700, 'z');
    ASSERT_LT(BIO_write(bio.get(), last.data(), static_cast<int>(last.size())), 0);
    ASSERT_TRUE(BIO_should_retry(bio.get()) && BIO_should_write(bio.get()));
    written.insert(written.end(), last.begin(), last.end());
    std::vector<char> got;
    std::thread reader([&] { got = readBytes(sockets.reader, written.size()); });
    int n = -1;
    for (int tries = 0; tries < 10000 && n < 0; ++tries) {
        n = BIO_write(bio.get(), last.data(), static_cast<int>(last.size()));
        if (n < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(n, static_cast<int>(last.size()));
    reader.join();
    EXPECT_EQ(got, written);
}

TEST(GatheringSocketBio, a_flush_sends_everything_gathered_at_once)
{
    SocketPair sockets;
    auto bio = gatheringBio(sockets.writer);
    ASSERT_TRUE(bio);
    const std::size_t total = writeRecords(bio.get(), {517, 16413, 60});
    ASSERT_EQ(BIO_flush(bio.get()), 1);
    EXPECT_EQ(BIO_ctrl_wpending(bio.get()), 0u);
    EXPECT_EQ(readNow(sockets.reader, total), streamBytes(0, total));
}

TEST(GatheringSocketBio, a_full_socket_asks_for_a_retry_and_loses_nothing)
{
    SocketPair sockets;
    shrinkSendBuffer(sockets.writer, 64 * 1024);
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
