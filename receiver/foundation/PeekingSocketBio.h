#pragma once

#include <cstddef>

typedef struct bio_st BIO;

namespace Receiver {

// An OpenSSL read BIO over a connected TCP socket that fetches many TLS records
// with one peek and takes bytes out of the socket only once OpenSSL has used
// them, so that no record it holds is hidden from the socket's readiness.
//
// Why: Ice decides whether to read a connection again from the socket's
// readiness and from the bytes OpenSSL has already decrypted, not from bytes
// read ahead and still encrypted; a record read ahead past the end of an Ice
// message would lie unseen until the peer sent more (and OpenSSL's own
// read-ahead moves its buffer's tail on every record). This BIO copies up to
// kBufferBytes out of the socket with MSG_PEEK and hands them to OpenSSL as it
// asks; only when all are handed out and OpenSSL asks for more does it drop
// them from the socket (MSG_TRUNC, no copy) and peek again. Without read-ahead
// OpenSSL asks only for bytes of its current record, so by then it holds no
// whole record unread; until then the socket stays readable and wakes Ice.
//
// Threads: a BIO belongs to one SSL object and is called by the thread that
// drives it (Ice serialises reads of a connection). Ownership: the BIO owns
// its buffer and never closes the socket; the transport that owns the socket
// closes it.
class PeekingSocketBio final
{
public:
    // Bytes one peek takes at most.
    static constexpr std::size_t kBufferBytes = 512u * 1024u;

    // A new BIO reading `fd` (reference count 1), or null when OpenSSL cannot
    // make one. Writes through it fail: it is for reading only.
    static BIO* create(int fd);

    PeekingSocketBio() = delete;
};

} // namespace Receiver
