#pragma once

#include <cstddef>
#include <cstdint>

namespace Receiver {

// AES-GCM with 128- or 256-bit keys and 96-bit nonces on the processor's
// 512-bit AES and carry-less multiply instructions (VAES, VPCLMULQDQ,
// AVX-512): sixteen blocks a step, where OpenSSL 3.0 takes its 128-bit path.
// The link's records go through it (LinkCipherProvider); it only computes and
// knows nothing of TLS.
//
// A message: start with its nonce, authenticate its additional data, then
// encrypt or decrypt its text in pieces of any size (in place or not), then
// finish, which gives the tag. seal and open do a whole message at once; open
// checks the tag before it writes any text, and writes nothing when it fails.
// A message holds at most kMaxTextBytes of text; a piece past that is refused.
//
// Call available() first: the other functions need the instructions.
// Threads: an object is used by one thread at a time. The key schedule lives
// in the object and is wiped when it goes.
class WideAesGcm final
{
public:
    static constexpr std::size_t kNonceBytes = 12;
    static constexpr std::size_t kTagBytes = 16;
    // 2^32 - 2 blocks: the counter of one nonce never wraps.
    static constexpr std::uint64_t kMaxTextBytes = (std::uint64_t(1) << 36) - 32;

    // The processor and the system support the instructions (the system keeps
    // the 512-bit registers across switches).
    static bool available();

    WideAesGcm() = default;
    ~WideAesGcm();
    WideAesGcm(const WideAesGcm&) = default;
    WideAesGcm& operator=(const WideAesGcm&) = default;

    // A key of 16 or 32 bytes; false (and no key) for another length.
    bool setKey(const unsigned char* key, std::size_t length);

    // A new message under the key, with its kNonceBytes nonce.
    void start(const unsigned char* nonce);
    // Additional data, before any text; false once text has come.
    bool authenticate(const unsigned char* data, std::size_t length);
    // The next piece of text; out may be in. false past kMaxTextBytes.
    bool encrypt(const unsigned char* in, unsigned char* out, std::size_t length);
    bool decrypt(const unsigned char* in, unsigned char* out, std::size_t length);
    // The tag of the message (kTagBytes); the message is over.
    void finish(unsigned char* tag);

    // A whole message: its text encrypted into out and its tag.
    bool seal(const unsigned char* nonce, const unsigned char* aad, std::size_t aadLength,
              const unsigned char* in, unsigned char* out, std::size_t length, unsigned char* tag);
    // A whole message: true and its text decrypted into out when the tag is
    // right; false and out untouched when it is not.
    bool open(const unsigned char* nonce, const unsigned char* aad, std::size_t aadLength,
              const unsigned char* in, unsigned char* out, std::size_t length,
              const unsigned char* tag);

private:
    void hashBlocks(const unsigned char* blocks, std::size_t count);
    void hashPending();
    void counterBlocks(const unsigned char* in, unsigned char* out, std::size_t count);
    void nextKeystream();
    void encryptBlock(const unsigned char* in, unsigned char* out) const;
    bool crypt(const unsigned char* in, unsigned char* out, std::size_t length, bool decrypting);
    void hashText(const unsigned char* in, std::size_t length);

    // Each round key four times over, for a 512-bit register.
    alignas(64) unsigned char m_roundKeys[15][64] = {};
    // The hash key's powers 16 down to 1, in the form the multiply takes.
    alignas(64) unsigned char m_powers[4][64] = {};
    // The nonce and a zero counter, bytes reversed: the counter is the low word.
    alignas(16) unsigned char m_counterBase[16] = {};
    alignas(16) unsigned char m_hash[16] = {};
    alignas(16) unsigned char m_tagMask[16] = {};
    alignas(16) unsigned char m_keystream[16] = {};
    unsigned char m_pending[16] = {};
    std::size_t m_pendingBytes = 0;
    std::size_t m_keystreamUsed = 16;
    std::uint32_t m_counter = 0;
    std::uint64_t m_aadBytes = 0;
    std::uint64_t m_textBytes = 0;
    int m_rounds = 0;
    bool m_inText = false;
};

} // namespace Receiver
