#include "GatheringSocketBio.h"

#include <openssl/bio.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/types.h>

namespace TestPeer {

namespace {

typedef std::chrono::steady_clock Clock;

// buffer[sent, size) is still to go out, in order.
struct GatherState
{
    std::mutex mutex;
    int fd = -1;
    std::vector<char> buffer;
    std::size_t sent = 0;
    std::size_t largestRecord = 0; // body length of the largest record written
    int error = 0;          // errno of a send that failed for good
    bool closed = false;    // the BIO is freed: nothing more goes out
    bool scheduled = false; // the flusher will look at this BIO
    Clock::time_point lastWrite;

    std::size_t pending() const { return buffer.size() - sent; }
};
typedef std::shared_ptr<GatherState> StatePtr;

// Sends what the socket takes (mutex held). True when nothing is left.
bool sendSome(GatherState& state)
{
    while (state.pending() > 0 && state.error == 0) {
        const ssize_t n = send(state.fd, state.buffer.data() + state.sent, state.pending(),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            state.sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        } else {
            state.error = n < 0 ? errno : EPIPE;
        }
    }
    if (state.pending() == 0) {
        state.buffer.clear();
        state.sent = 0;
        return true;
    }
    return false;
}

// Sends the records left at the end of writes once no record has come for the
// tail delay, and again while the socket is full. One thread for all BIOs, made
// on first use and joined when the process ends.
class TailFlusher final
{
public:
    static TailFlusher& instance()
    {
        static TailFlusher flusher;
        return flusher;
    }

    void schedule(const StatePtr& state, Clock::time_point when)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flusher sleeps until its first entry is due: only an earlier one wakes it.
        const bool earliest = m_queue.empty() || when < m_queue.begin()->first;
        m_queue.emplace(when, state);
        if (earliest)
            m_wake.notify_one();
    }

private:
    TailFlusher() : m_thread([this] { run(); }) {}
    ~TailFlusher()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_wake.notify_one();
        }
        m_thread.join();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (m_queue.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const auto first = m_queue.begin();
            if (first->first > Clock::now()) {
                m_wake.wait_until(lock, first->first);
                continue;
            }
            const StatePtr state = first->second.lock();
            m_queue.erase(first);
            lock.unlock();
            if (state)
                flushTail(*state, state);
            lock.lock();
        }
    }

    // Lock order: a BIO's mutex, then the flusher's.
    void flushTail(GatherState& state, const StatePtr& handle)
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.closed || state.pending() == 0 || state.error != 0) {
            state.scheduled = false;
            return;
        }
        const Clock::time_point quiet = state.lastWrite + GatheringSocketBio::kTailDelay;
        const Clock::time_point now = Clock::now();
        if (now < quiet) {
            schedule(handle, quiet); // records still coming: the writes will send them
            return;
        }
        if (sendSome(state) || state.error != 0)
            state.scheduled = false;
        else
            schedule(handle, now + GatheringSocketBio::kTailDelay); // the socket is full
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::weak_ptr<GatherState>> m_queue;
    bool m_stop = false;
    std::thread m_thread;
};

StatePtr* holderOf(BIO* bio)
{
    return static_cast<StatePtr*>(BIO_get_data(bio));
}

// A record shorter than a full one is the last of OpenSSL's write: OpenSSL
// cuts a write into full records and a shorter one at the end (a write of a
// whole number of full records, and every record not written whole at once,
// leave their end to the flusher). The bytes are one record: OpenSSL hands
// them over a record at a time.
bool endsWrite(GatherState& state, const char* data, int length)
{
    constexpr std::size_t kHeaderBytes = 5;
    constexpr std::size_t kFullPayload = 16384;
    if (static_cast<std::size_t>(length) < kHeaderBytes)
        return false;
    const auto* header = reinterpret_cast<const unsigned char*>(data);
    const std::size_t body = static_cast<std::size_t>(header[3]) << 8 | header[4];
    if (body + kHeaderBytes != static_cast<std::size_t>(length))
        return false;
    state.largestRecord = std::max(state.largestRecord, body);
    return body < std::max(kFullPayload, state.largestRecord);
}

int gatheringWrite(BIO* bio, const char* data, int length)
{
    BIO_clear_retry_flags(bio);
    StatePtr* holder = holderOf(bio);
    if (!holder || !data || length <= 0)
        return 0;
    GatherState& state = **holder;
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.error == 0 && state.pending() >= GatheringSocketBio::kFlushBytes)
        sendSome(state);
    if (state.error != 0) {
        errno = state.error;
        return -1;
    }
    if (state.pending() >= GatheringSocketBio::kFlushBytes) {
        BIO_set_retry_write(bio); // the socket is full: OpenSSL comes back with this record
        return -1;
    }
    if (state.sent > 0 && state.sent >= state.pending()) {
        // Moved to the front once the sent part is the larger: each byte moves at most once.
        state.buffer.erase(state.buffer.begin(), state.buffer.begin() + static_cast<std::ptrdiff_t>(state.sent));
        state.sent = 0;
    }
    const bool last = endsWrite(state, data, length);
    state.buffer.insert(state.buffer.end(), data, data + length);
    if (state.pending() >= GatheringSocketBio::kFlushBytes || last)
        sendSome(state); // a failure shows on the next write or flush
    if (last && state.error == 0 && state.pending() >= static_cast<std::size_t>(length)) {
        // The socket is full and the write's last record still whole here: it
        // goes back, so that the writer returns with it once the socket takes
        // more (Ice waits for that), rather than a flusher trying meanwhile.
        state.buffer.resize(state.buffer.size() - static_cast<std::size_t>(length));
        BIO_set_retry_write(bio);
        return -1;
    }
    state.lastWrite = Clock::now();
    if (state.pending() > 0 && !state.scheduled) {
        state.scheduled = true;
        TailFlusher::instance().schedule(*holder, state.lastWrite + GatheringSocketBio::kTailDelay);
    }
    return length;
}

int refuseRead(BIO*, char*, int)
{
    return -1;
}

long gatheringControl(BIO* bio, int command, long, void* argument)
{
    StatePtr* holder = holderOf(bio);
    if (!holder)
        return command == BIO_C_GET_FD ? -1 : 0;
    GatherState& state = **holder;
    switch (command) {
    case BIO_C_GET_FD:
        if (argument)
            *static_cast<int*>(argument) = state.fd;
        return state.fd;
    case BIO_CTRL_WPENDING: {
        std::lock_guard<std::mutex> lock(state.mutex);
        return static_cast<long>(state.pending());
    }
    case BIO_CTRL_FLUSH: {
        BIO_clear_retry_flags(bio);
        std::lock_guard<std::mutex> lock(state.mutex);
        if (sendSome(state))
            return 1;
        if (state.error == 0)
            BIO_set_retry_write(bio);
        return -1;
    }
    default:
        return 0;
    }
}

int destroyState(BIO* bio)
{
    if (StatePtr* holder = holderOf(bio)) {
        {
            std::lock_guard<std::mutex> lock((*holder)->mutex);
            sendSome(**holder); // the last records (a closing alert) if the socket takes them
            (*holder)->closed = true;
        }
        delete holder;
    }
    BIO_set_data(bio, nullptr);
    return 1;
}

const BIO_METHOD* gatheringMethod()
{
    // Made once, kept for the life of the process (OpenSSL keeps pointers to it).
    static const BIO_METHOD* const method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                        "test sender gathering socket");
        if (made) {
            BIO_meth_set_write(made, &gatheringWrite);
            BIO_meth_set_read(made, &refuseRead);
            BIO_meth_set_ctrl(made, &gatheringControl);
            BIO_meth_set_destroy(made, &destroyState);
        }
        return made;
    }();
    return method;
}

// The info callback a context had before gatherWritesOf, kept with the context.
typedef void (*InfoCallback)(const SSL*, int, int);
struct PreviousCallback
{
    InfoCallback callback = nullptr;
};

void freePrevious(void*, void* pointer, CRYPTO_EX_DATA*, int, long, void*)
{
    delete static_cast<PreviousCallback*>(pointer);
}

int previousCallbackIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, &freePrevious);
    return index;
}

void gatherWhenHandshakeStarts(const SSL* constSsl, int where, int value)
{
    const auto* previous = static_cast<const PreviousCallback*>(
        SSL_CTX_get_ex_data(SSL_get_SSL_CTX(constSsl), previousCallbackIndex()));
    if (previous && previous->callback)
        previous->callback(constSsl, where, value);
    if (!(where & SSL_CB_HANDSHAKE_START))
        return;
    SSL* ssl = const_cast<SSL*>(constSsl);
    BIO* current = SSL_get_wbio(ssl);
    if (!current || BIO_method_type(current) != BIO_TYPE_SOCKET)
        return; // not a socket, or already gathering (a renegotiation)
    int fd = -1;
    if (BIO_get_fd(current, &fd) < 0 || fd < 0)
        return;
    if (BIO* gathering = GatheringSocketBio::create(fd))
        SSL_set0_wbio(ssl, gathering); // the reader stays as it is
}

} // namespace

BIO* GatheringSocketBio::create(int fd)
{
    const BIO_METHOD* method = gatheringMethod();
    if (!method || fd < 0)
        return nullptr;
    BIO* bio = BIO_new(method);
    if (!bio)
        return nullptr;
    auto state = std::make_shared<GatherState>();
    state->fd = fd;
    state->buffer.reserve(kFlushBytes + 32u * 1024u);
    BIO_set_data(bio, new StatePtr(std::move(state)));
    BIO_set_init(bio, 1);
    return bio;
}

void GatheringSocketBio::gatherWritesOf(SSL_CTX* context)
{
    if (!context || previousCallbackIndex() < 0)
        return;
    auto* previous = new PreviousCallback;
    previous->callback = SSL_CTX_get_info_callback(context);
    if (previous->callback == &gatherWhenHandshakeStarts) {
        delete previous; // already gathering
        return;
    }
    if (SSL_CTX_set_ex_data(context, previousCallbackIndex(), previous) != 1) {
        delete previous;
        return;
    }
    SSL_CTX_set_info_callback(context, &gatherWhenHandshakeStarts);
}

} // namespace TestPeer
