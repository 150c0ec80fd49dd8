#include "GatheringSocketBio.h"

#include <openssl/bio.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace TestPeer {

namespace {

typedef std::chrono::steady_clock Clock;

// One BIO's records: gathered (`filling`), then handed in order to the BIO's
// sending thread (`queue`), which sends them and gives the emptied buffers back.
struct GatherState
{
    std::mutex mutex;
    std::condition_variable changed; // the queue has room, or work for the thread
    int fd = -1;
    int wakeFd = -1;                 // an eventfd that ends the thread's wait for the socket
    std::vector<char> filling;       // gathered, not yet handed over
    std::deque<std::vector<char>> queue;
    std::vector<std::vector<char>> spare; // emptied buffers, for reuse
    std::size_t queued = 0;          // bytes handed over and not yet sent
    std::size_t largestRecord = 0;   // body length of the largest record written
    int error = 0;                   // errno of a send that failed for good
    bool closed = false;             // the BIO is freed: nothing more comes
    bool socketFull = false;         // the thread waits for the socket to take more
    bool scheduled = false;          // the flusher will look at this BIO
    Clock::time_point lastWrite;
    std::thread sender;

    ~GatherState()
    {
        if (wakeFd >= 0)
            close(wakeFd);
    }
};
typedef std::shared_ptr<GatherState> StatePtr;

// Sends `bytes` whole, waiting for the socket as it fills (unless `closing`,
// which gives up then). 0, or the errno that ends the sending.
int sendWhole(GatherState& state, const std::vector<char>& bytes, bool closing)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(state.fd, bytes.data() + sent, bytes.size() - sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (closing)
                return EPIPE; // the transport closes the socket: what is left goes
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                state.socketFull = true;
            }
            state.changed.notify_all(); // a writer waiting for room asks OpenSSL to retry
            pollfd waits[2] = {{state.fd, POLLOUT, 0}, {state.wakeFd, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0 && errno != EINTR)
                return errno;
            bool stop = false;
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                state.socketFull = false;
                stop = state.closed;
            }
            if (stop)
                closing = true;
            continue;
        }
        return n < 0 ? errno : EPIPE;
    }
    return 0;
}

// The BIO's sending thread: the queue's buffers in order, until the BIO is freed.
void sendQueued(const StatePtr& handle)
{
    GatherState& state = *handle;
    std::unique_lock<std::mutex> lock(state.mutex);
    for (;;) {
        state.changed.wait(lock, [&] { return !state.queue.empty() || state.closed; });
        if (state.queue.empty())
            return; // freed, and all sent
        std::vector<char> buffer = std::move(state.queue.front());
        state.queue.pop_front();
        const bool closing = state.closed;
        const bool failed = state.error != 0;
        lock.unlock();
        const int error = failed ? 0 : sendWhole(state, buffer, closing);
        lock.lock();
        if (error != 0 && state.error == 0)
            state.error = error;
        state.queued -= buffer.size();
        buffer.clear();
        state.spare.push_back(std::move(buffer));
        state.changed.notify_all();
    }
}

// Hands the gathered records to the sending thread (mutex held).
void handOff(GatherState& state, const StatePtr& handle)
{
    if (state.filling.empty())
        return;
    state.queued += state.filling.size();
    state.queue.push_back(std::move(state.filling));
    if (!state.spare.empty()) {
        state.filling = std::move(state.spare.back());
        state.spare.pop_back();
    } else {
        state.filling = std::vector<char>();
        state.filling.reserve(GatheringSocketBio::kFlushBytes + 32u * 1024u);
    }
    if (!state.sender.joinable())
        state.sender = std::thread(&sendQueued, handle);
    state.changed.notify_all();
}

// Hands over the records left at the end of writes once no record has come for
// the tail delay. One thread for all BIOs, made on first use and joined when
// the process ends.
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
        if (state.closed || state.filling.empty() || state.error != 0) {
            state.scheduled = false;
            return;
        }
        const Clock::time_point quiet = state.lastWrite + GatheringSocketBio::kTailDelay;
        if (Clock::now() < quiet) {
            schedule(handle, quiet); // records still coming: the writes hand them over
            return;
        }
        handOff(state, handle);
        state.scheduled = false;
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
    std::unique_lock<std::mutex> lock(state.mutex);
    // Room in the queue: the thread sending makes it soon; a full socket may
    // not, and then Ice waits for the socket instead of this thread.
    state.changed.wait(lock, [&] {
        return state.queued < GatheringSocketBio::kQueuedBytes || state.socketFull || state.error != 0;
    });
    if (state.error != 0) {
        errno = state.error;
        return -1;
    }
    if (state.queued >= GatheringSocketBio::kQueuedBytes) {
        BIO_set_retry_write(bio); // OpenSSL comes back with this record
        return -1;
    }
    const bool last = endsWrite(state, data, length);
    state.filling.insert(state.filling.end(), data, data + length);
    if (state.filling.size() >= GatheringSocketBio::kFlushBytes || last)
        handOff(state, *holder);
    state.lastWrite = Clock::now();
    if (!state.filling.empty() && !state.scheduled) {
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
        return static_cast<long>(state.filling.size());
    }
    case BIO_CTRL_FLUSH: {
        BIO_clear_retry_flags(bio);
        std::lock_guard<std::mutex> lock(state.mutex);
        handOff(state, *holder);
        return state.error == 0 ? 1 : -1;
    }
    default:
        return 0;
    }
}

int destroyState(BIO* bio)
{
    if (StatePtr* holder = holderOf(bio)) {
        GatherState& state = **holder;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            handOff(state, *holder); // the last records (a closing alert), if the socket takes them
            state.closed = true;
            state.changed.notify_all();
        }
        if (state.wakeFd >= 0) {
            const std::uint64_t one = 1;
            (void)!write(state.wakeFd, &one, sizeof one);
        }
        if (state.sender.joinable())
            state.sender.join();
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
    state->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state->filling.reserve(kFlushBytes + 32u * 1024u);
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
