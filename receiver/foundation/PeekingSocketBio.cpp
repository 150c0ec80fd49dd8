#include "PeekingSocketBio.h"

#include <openssl/bio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include <sys/socket.h>
#include <sys/types.h>

namespace Receiver {

namespace {

// buffer[0, peeked) is still in the socket; [0, handedOut) of it is OpenSSL's.
struct PeekState
{
    int fd = -1;
    std::unique_ptr<char[]> buffer;
    std::size_t peeked = 0;
    std::size_t handedOut = 0;
};

PeekState* stateOf(BIO* bio)
{
    return static_cast<PeekState*>(BIO_get_data(bio));
}

// Drops the peeked bytes, all handed out, from the socket. They are there: a
// peek saw them and nothing else reads this socket. False on a socket error or
// an end of stream before all of them went.
bool dropPeeked(PeekState& state)
{
    while (state.peeked > 0) {
        const ssize_t dropped = recv(state.fd, nullptr, state.peeked, MSG_TRUNC | MSG_DONTWAIT);
        if (dropped < 0 && errno == EINTR)
            continue;
        if (dropped <= 0)
            return false;
        state.peeked -= std::min(state.peeked, static_cast<std::size_t>(dropped));
    }
    state.handedOut = 0;
    return true;
}

// Refills the buffer from the socket: > 0 bytes, 0 at the end of the stream, -1
// on an error or when nothing is there yet (retry flag set).
int peekMore(BIO* bio, PeekState& state)
{
    if (!dropPeeked(state))
        return -1;
    // No exception may cross OpenSSL's C frames: a buffer that cannot be had
    // is a read error.
    if (!state.buffer)
        state.buffer.reset(new (std::nothrow) char[PeekingSocketBio::kBufferBytes]);
    if (!state.buffer)
        return -1;
    for (;;) {
        const ssize_t got = recv(state.fd, state.buffer.get(), PeekingSocketBio::kBufferBytes,
                                 MSG_PEEK | MSG_DONTWAIT);
        if (got > 0) {
            state.peeked = static_cast<std::size_t>(got);
            return 1;
        }
        if (got == 0)
            return 0; // the peer closed the stream
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            BIO_set_retry_read(bio);
        return -1;
    }
}

int peekingRead(BIO* bio, char* out, int length)
{
    BIO_clear_retry_flags(bio);
    PeekState* state = stateOf(bio);
    if (!state || !out || length <= 0)
        return 0;
    if (state->handedOut == state->peeked) {
        const int refilled = peekMore(bio, *state);
        if (refilled <= 0)
            return refilled;
    }
    const std::size_t count =
        std::min(static_cast<std::size_t>(length), state->peeked - state->handedOut);
    std::memcpy(out, state->buffer.get() + state->handedOut, count);
    state->handedOut += count;
    return static_cast<int>(count);
}

int refuseWrite(BIO*, const char*, int)
{
    return -1;
}

long peekingControl(BIO* bio, int command, long, void* argument)
{
    PeekState* state = stateOf(bio);
    switch (command) {
    case BIO_C_GET_FD:
        if (!state)
            return -1;
        if (argument)
            *static_cast<int*>(argument) = state->fd;
        return state->fd;
    case BIO_CTRL_PENDING:
        return state ? static_cast<long>(state->peeked - state->handedOut) : 0;
    case BIO_CTRL_FLUSH:
        return 1;
    default:
        return 0;
    }
}

int destroyState(BIO* bio)
{
    delete stateOf(bio);
    BIO_set_data(bio, nullptr);
    return 1;
}

const BIO_METHOD* peekingMethod()
{
    // Made once, kept for the life of the process (OpenSSL keeps pointers to it).
    static const BIO_METHOD* const method = []() -> BIO_METHOD* {
        const int index = BIO_get_new_index();
        if (index == -1)
            return nullptr; // OpenSSL has no type number left: the socket BIO stays
        BIO_METHOD* made = BIO_meth_new(index | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                        "tralvic peeking socket");
        if (made) {
            BIO_meth_set_read(made, &peekingRead);
            BIO_meth_set_write(made, &refuseWrite);
            BIO_meth_set_ctrl(made, &peekingControl);
            BIO_meth_set_destroy(made, &destroyState);
        }
        return made;
    }();
    return method;
}

} // namespace

BIO* PeekingSocketBio::create(int fd)
{
    const BIO_METHOD* method = peekingMethod();
    if (!method || fd < 0)
        return nullptr;
    BIO* bio = BIO_new(method);
    if (!bio)
        return nullptr;
    PeekState* state = new (std::nothrow) PeekState;
    if (!state) {
        BIO_free(bio);
        return nullptr;
    }
    state->fd = fd;
    BIO_set_data(bio, state);
    BIO_set_init(bio, 1);
    return bio;
}

} // namespace Receiver
