#pragma once

#include <chrono>
#include <cstddef>

typedef struct bio_st BIO;
typedef struct ssl_ctx_st SSL_CTX;

namespace TestPeer {

// An OpenSSL write BIO over a connected TCP socket that gathers the TLS records
// OpenSSL writes one by one and sends many of them with one system call.
//
// Why: OpenSSL hands its write BIO one record (at most 16 KB of data) at a
// time, and a socket BIO sends each with its own system call, so a full-screen
// frame costs the sender some five hundred sends and wakes the receiver about
// as often. This BIO keeps the records and sends them once kFlushBytes are
// gathered, and when a record shorter than a full one comes: OpenSSL cuts a
// write into full records and ends it with a shorter one, so that is the end of
// an Ice message (or of a part of one); when the socket is full, that record
// goes back to OpenSSL as a retry, so that Ice waits until the socket takes
// more and writes it again. Neither OpenSSL nor IceSSL says when a write is
// over, so records left over otherwise (a write of whole records) go out from a
// flusher thread kTailDelay after the last record came, and at once when
// OpenSSL flushes (handshake messages, alerts) or frees the BIO. Records
// go out in the order they came; the bytes on the wire are the same as without
// this BIO, only the sends are fewer.
//
// Threads: OpenSSL calls the BIO on the thread that drives its SSL object (the
// sender's thread or an Ice thread); the flusher thread sends tails. A mutex of
// each BIO keeps them apart. Ownership: the BIO owns its buffer and never
// closes the socket; the transport that owns the socket closes it after
// freeing the SSL object (and this BIO with it).
class GatheringSocketBio final
{
public:
    // Bytes gathered before they are sent without waiting for the tail delay.
    // A whole image band (half a megabyte) goes out with one send: fewer sends wake
    // the receiver fewer times (beside 256 KB: some 8 % more frames a second and
    // less CPU a frame at both ends).
    static constexpr std::size_t kFlushBytes = 1024u * 1024u;
    // How long records left at the end of a write wait for more (a write of
    // whole records only: a short last record goes out with the write).
    static constexpr std::chrono::microseconds kTailDelay{2000};

    // A new BIO writing to `fd` (reference count 1), or null when OpenSSL cannot
    // make one. Reads through it fail: it is for writing only.
    static BIO* create(int fd);

    // Makes every connection of `context` write through a GatheringSocketBio,
    // put in place of its socket BIO when the handshake starts. Keeps the info
    // callback the context had and calls it first. Call before the context is
    // used; the context keeps the change for its life.
    static void gatherWritesOf(SSL_CTX* context);

    GatheringSocketBio() = delete;
};

} // namespace TestPeer
