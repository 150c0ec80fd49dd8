#pragma once

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;

namespace Receiver {

// The OpenSSL library context the link's TLS contexts are made in: OpenSSL's
// default provider, and where the processor has the 512-bit AES and carry-less
// multiply instructions, a provider of our own in front of it for AES-128-GCM
// and AES-256-GCM (WideAesGcm). The wire is the same: the same suites and
// records, only their encryption and decryption run on the wider instructions,
// which OpenSSL 3.0 does not use.
//
// The provider serves the TLS 1.2 record calls of libssl (the fixed part of the
// nonce, the record's additional data, the explicit nonce in the record, the
// tag after it; a record whose tag fails is refused before any of it is
// decrypted) and the general AEAD calls (nonce, additional data, text in
// pieces, tag) that TLS 1.3 and other users make. It takes 96-bit nonces only.
//
// Threads: context() and query() may be called from any thread; the context is
// made once and lives as long as the process.
class LinkCipherProvider final
{
public:
    // The library context: ours when the provider is loaded, else null (OpenSSL's
    // default context).
    static OSSL_LIB_CTX* context();
    // The property query that prefers the provider's algorithms (null when the
    // provider is not loaded).
    static const char* query();
    // Whether the provider is loaded (the processor has the instructions).
    static bool loaded();

    LinkCipherProvider() = delete;
};

} // namespace Receiver
