// Fuzzes the link's AES-GCM against OpenSSL's own: a message sealed by
// OpenSSL (key, nonce, additional data and text from the input), sealed again
// by WideAesGcm in pieces of the input's choosing, then changed where the input
// says and opened by both. Text and tag must match, and so must the verdicts;
// a refused message must leave the output untouched.

#include "WideAesGcm.h"

#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using Receiver::WideAesGcm;

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> CipherContext;

const EVP_CIPHER* cipherFor(std::size_t keyBytes)
{
    return keyBytes == 16 ? EVP_aes_128_gcm() : EVP_aes_256_gcm();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// OpenSSL's verdict, and its text when the tag holds.
bool referenceOpen(const Bytes& key, const unsigned char* nonce, const Bytes& aad, const Bytes& sealed,
                   const Bytes& tag, Bytes& text)
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    text.assign(sealed.size() + 16, 0);
    check(EVP_DecryptInit_ex(context.get(), cipherFor(key.size()), nullptr, key.data(), nonce) == 1);
    check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, 16,
                              const_cast<unsigned char*>(tag.data())) == 1);
    check(EVP_DecryptUpdate(context.get(), nullptr, &length, aad.data(), int(aad.size())) == 1);
    check(EVP_DecryptUpdate(context.get(), text.data(), &length, sealed.data(), int(sealed.size())) == 1);
    const bool right = EVP_DecryptFinal_ex(context.get(), text.data() + length, &length) == 1;
    text.resize(sealed.size());
    return right;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WideAesGcm::available() || size < 4 + 32 + 12)
        return 0;
    // Layout: flags, additional data length, piece size, change position (2),
    // key (32), nonce (12), then additional data and text.
    const std::size_t keyBytes = data[0] & 1 ? 32 : 16;
    const std::size_t aadBytes = std::min<std::size_t>(data[1], size - 48);
    const std::size_t piece = std::size_t(data[2]) + 1;
    const std::size_t changeAt = std::size_t(data[3]) << 8 | data[0];
    const Bytes key(data + 4, data + 4 + keyBytes);
    const unsigned char* nonce = data + 36;
    const Bytes aad(data + 48, data + 48 + aadBytes);
    const Bytes text(data + 48 + aadBytes, data + size);

    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    Bytes sealed(text.size() + 16), tag(16);
    int length = 0;
    check(EVP_EncryptInit_ex(context.get(), cipherFor(keyBytes), nullptr, key.data(), nonce) == 1);
    check(EVP_EncryptUpdate(context.get(), nullptr, &length, aad.data(), int(aad.size())) == 1);
    check(EVP_EncryptUpdate(context.get(), sealed.data(), &length, text.data(), int(text.size())) == 1);
    check(EVP_EncryptFinal_ex(context.get(), sealed.data() + length, &length) == 1);
    check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1);
    sealed.resize(text.size());

    WideAesGcm gcm;
    check(gcm.setKey(key.data(), keyBytes));
    gcm.start(nonce);
    for (std::size_t at = 0; at < aad.size(); at += piece)
        check(gcm.authenticate(aad.data() + at, std::min(piece, aad.size() - at)));
    Bytes ours(text.size());
    for (std::size_t at = 0; at < text.size(); at += piece)
        check(gcm.encrypt(text.data() + at, ours.data() + at, std::min(piece, text.size() - at)));
    Bytes ourTag(16);
    gcm.finish(ourTag.data());
    check(ours == sealed && ourTag == tag);

    // A change in the text, the tag or the additional data, or none.
    Bytes changedAad = aad, changedTag = tag, changed = sealed;
    const std::size_t span = changed.size() + changedTag.size() + changedAad.size();
    if (data[0] & 2 && span > 0) {
        std::size_t at = changeAt % span;
        unsigned char* byte = at < changed.size() ? &changed[at]
                              : (at -= changed.size()) < changedTag.size() ? &changedTag[at]
                                                                           : &changedAad[at - changedTag.size()];
        *byte ^= static_cast<unsigned char>(1u << (data[2] & 7));
    }
    Bytes expected;
    const bool theirs = referenceOpen(key, nonce, changedAad, changed, changedTag, expected);
    Bytes opened(changed.size(), 0x5A);
    const bool mine = gcm.open(nonce, changedAad.data(), changedAad.size(), changed.data(),
                               opened.data(), opened.size(), changedTag.data());
    check(mine == theirs);
    check(mine ? opened == expected : opened == Bytes(changed.size(), 0x5A));
    return 0;
}
