// The link's AES-GCM on the 512-bit AES instructions (WideAesGcm) and the
// OpenSSL provider that puts it under the link's TLS records, checked against
// OpenSSL's own AES-GCM: the same text and tags for every length and split,
// a wrong tag refused with nothing written, and TLS 1.2 records that OpenSSL's
// own cipher reads and writes on the other end. Where the processor lacks the
// instructions the provider is not loaded and the link keeps OpenSSL's cipher.

#include "LinkCipherProvider.h"
#include "TlsLinkContext.h"
#include "WideAesGcm.h"

#include <Ice/Properties.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using Receiver::LinkCipherProvider;
using Receiver::WideAesGcm;

namespace {

typedef std::vector<unsigned char> Bytes;

// Keeps the low eight bits of one generator value per byte. The callers seed the generator with a
// fixed number, so a failing case comes back with the same bytes on the next run; an added or
// removed draw shifts the data of every later case.
Bytes randomBytes(std::mt19937& random, std::size_t length)
{
    Bytes bytes(length);
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(random());
    return bytes;
}

// What one encryption yields: the text, as long as the plain text once referenceSeal has trimmed
// it, and the 16-byte tag kept apart from it.
struct Sealed
{
    Bytes text;
    Bytes tag;
};

// OpenSSL's own AES-GCM (its default provider), in one piece.
Sealed referenceSeal(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& text)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                           &EVP_CIPHER_CTX_free);
    // Any key that is not 16 bytes long is taken as an AES-256 key, and OpenSSL then reads 32
    // bytes from it, so callers must pass 16 or 32 bytes.
    const EVP_CIPHER* cipher = key.size() == 16 ? EVP_aes_128_gcm() : EVP_aes_256_gcm();
    // The 16 spare bytes keep the output buffer from being empty when the text is. EVP takes a
    // null output pointer to mean additional data, so an empty vector's data() must not reach the
    // text call.
    Sealed sealed{Bytes(text.size() + 16), Bytes(16)};
    int length = 0;
    // No nonce length is set, so GCM's default holds and the nonce must be 12 bytes.
    EXPECT_EQ(1, EVP_EncryptInit_ex(context.get(), cipher, nullptr, key.data(), nonce.data()));
    // The null output marks these bytes as additional data: they enter the tag but yield no text.
    // They have to come before the first text.
    EXPECT_EQ(1, EVP_EncryptUpdate(context.get(), nullptr, &length, aad.data(), int(aad.size())));
    EXPECT_EQ(1, EVP_EncryptUpdate(context.get(), sealed.text.data(), &length, text.data(),
                                   int(text.size())));
    // GCM holds no text back, so this writes nothing; it completes the tag, which can be read only
    // afterwards.
    EXPECT_EQ(1, EVP_EncryptFinal_ex(context.get(), sealed.text.data() + length, &length));
    EXPECT_EQ(1, EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, sealed.tag.data()));
    sealed.text.resize(text.size());
    return sealed;
}

// A skip in SetUp keeps the test body from running, so the cases below may use WideAesGcm without
// asking again whether the processor has the instructions.
class WideAesGcmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WideAesGcm::available())
            GTEST_SKIP() << "no 512-bit AES instructions here";
    }
};

// Lengths around every step of the wide code: sixteen blocks (256 bytes), four
// (64), one (16), and the bytes of a block begun; pieces that split blocks.
TEST_F(WideAesGcmTest, matches_openssl_for_every_length_and_split)
{
    std::mt19937 random(52);
    // 16401 is 16384 + 16 + 1: a full TLS record's worth of text, then one more block and one byte
    // of the next.
    const std::size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 255, 256, 257, 300, 1000, 4096, 16384, 16401};
    // The last piece is longer than any text here, so it gives the whole text in one call. A piece
    // of 1 makes every block start and end between calls, and 7 meets a block boundary only every
    // 112 bytes.
    const std::size_t pieces[] = {1, 7, 16, 100, 1 << 20};
    for (std::size_t keyBytes : {16u, 32u})
        for (std::size_t aadLength : {0u, 5u, 13u, 16u, 40u})
            for (std::size_t length : lengths)
                for (std::size_t piece : pieces) {
                    const std::string where = "key " + std::to_string(keyBytes) + " aad " +
                                              std::to_string(aadLength) + " text " +
                                              std::to_string(length) + " piece " +
                                              std::to_string(piece);
                    const Bytes key = randomBytes(random, keyBytes);
                    const Bytes nonce = randomBytes(random, 12);
                    const Bytes aad = randomBytes(random, aadLength);
                    const Bytes text = randomBytes(random, length);
                    const Sealed expected = referenceSeal(key, nonce, aad, text);

                    WideAesGcm gcm;
                    ASSERT_TRUE(gcm.setKey(key.data(), key.size()));
                    gcm.start(nonce.data());
                    // With no additional data the loop makes no call at all. The minimum gives the
                    // short last piece: 13 bytes in pieces of 7 go as 7 and 6.
                    for (std::size_t at = 0; at < aad.size(); at += piece)
                        ASSERT_TRUE(gcm.authenticate(aad.data() + at, std::min(piece, aad.size() - at)));
                    Bytes sealed(length);
                    // A call may begin inside a block: with pieces of 100 the second starts at
                    // byte 100, which is 4 bytes into the seventh block, so the unused key stream
                    // must carry over from the call before.
                    for (std::size_t at = 0; at < length; at += piece)
                        ASSERT_TRUE(gcm.encrypt(text.data() + at, sealed.data() + at,
                                                std::min(piece, length - at)));
                    Bytes tag(16);
                    gcm.finish(tag.data());
                    EXPECT_EQ(expected.text, sealed) << where;
                    EXPECT_EQ(expected.tag, tag) << where;

                    // In place, in pieces, back to the text with the same tag.
                    Bytes opened = sealed;
                    // The same nonce starts the message again on the same object without a new
                    // setKey: the key outlasts finish, while the counter and the tag begin afresh.
                    gcm.start(nonce.data());
                    // Given whole here though it was split when sealing; the tag must not depend
                    // on how the additional data was cut.
                    gcm.authenticate(aad.data(), aad.size());
                    for (std::size_t at = 0; at < length; at += piece)
                        ASSERT_TRUE(gcm.decrypt(opened.data() + at, opened.data() + at,
                                                std::min(piece, length - at)));
                    Bytes again(16);
                    // decrypt has already written the text by now and compares no tag. On this
                    // path the caller has to compare the one that finish gives.
                    gcm.finish(again.data());
                    EXPECT_EQ(text, opened) << where;
                    EXPECT_EQ(expected.tag, again) << where;
                }
}

// Unlike decrypt with finish, open takes the whole message and its tag in one call, so it can
// judge the tag before any text is written. The message is sealed by OpenSSL, so a fault shared by
// encrypt and open could not hide.
TEST_F(WideAesGcmTest, open_checks_the_tag_before_it_writes)
{
    std::mt19937 random(7);
    const Bytes key = randomBytes(random, 32);
    const Bytes nonce = randomBytes(random, 12);
    const Bytes aad = randomBytes(random, 13);
    const Bytes text = randomBytes(random, 5000);
    const Sealed sealed = referenceSeal(key, nonce, aad, text);
    WideAesGcm gcm;
    ASSERT_TRUE(gcm.setKey(key.data(), key.size()));

    Bytes opened(text.size());
    ASSERT_TRUE(gcm.open(nonce.data(), aad.data(), aad.size(), sealed.text.data(), opened.data(),
                         opened.size(), sealed.tag.data()));
    EXPECT_EQ(text, opened);
    // A copy, because opening in place overwrites the sealed text, which the changed messages
    // below still need.
    Bytes inPlace = sealed.text;
    ASSERT_TRUE(gcm.open(nonce.data(), aad.data(), aad.size(), inPlace.data(), inPlace.data(),
                         inPlace.size(), sealed.tag.data()));
    EXPECT_EQ(text, inPlace);

    // One bit changed anywhere: text, additional data, tag or nonce.
    struct Change
    {
        const char* what;
        Bytes text, aad, tag, nonce;
    };
    // Four copies of the genuine message, each then given a single changed bit, so a refusal can
    // be traced to that one part.
    std::vector<Change> changes(4, Change{"", sealed.text, aad, sealed.tag, nonce});
    changes[0].what = "text";
    changes[0].text[4321] ^= 0x10;
    changes[1].what = "additional data";
    // Byte 12 is the last of the 13, and byte 15 below is the last of the tag: a check that
    // stopped short of the end would let these through.
    changes[1].aad[12] ^= 0x01;
    changes[2].what = "tag";
    changes[2].tag[15] ^= 0x80;
    changes[3].what = "nonce";
    changes[3].nonce[0] ^= 0x02;
    for (Change& change : changes) {
        // A fill that is neither text nor zero shows any write, including one that decrypts first
        // and wipes the buffer with zeros afterwards.
        Bytes untouched(text.size(), 0xA5);
        EXPECT_FALSE(gcm.open(change.nonce.data(), change.aad.data(), change.aad.size(),
                              change.text.data(), untouched.data(), untouched.size(),
                              change.tag.data()))
            << change.what;
        EXPECT_EQ(Bytes(text.size(), 0xA5), untouched) << change.what;
    }
}

// The 24-byte key would be a valid AES-192 key, but only 16 and 32 bytes are used with this class
// here.
TEST_F(WideAesGcmTest, refuses_a_key_of_another_length_and_data_after_text)
{
    WideAesGcm gcm;
    const Bytes key(24, 1);
    EXPECT_FALSE(gcm.setKey(key.data(), key.size()));
    // The first 16 bytes of the same buffer are accepted, so a refused key does not spoil the
    // object for the next one.
    ASSERT_TRUE(gcm.setKey(key.data(), 16));
    const Bytes nonce(12, 2);
    gcm.start(nonce.data());
    unsigned char byte = 0;
    // One byte is enough to begin the text. GCM hashes all additional data ahead of the text, so
    // from here on more of it can no longer be taken in.
    ASSERT_TRUE(gcm.encrypt(&byte, &byte, 1));
    EXPECT_FALSE(gcm.authenticate(&byte, 1));
}

// ---- the provider ----

class LinkCipherProviderTest : public ::testing::Test
{
protected:
    // Asks whether the provider is loaded, not whether the processor could run it. A provider
    // missing where it should be present would therefore only skip these cases; the load test
    // below is what reports it.
    void SetUp() override
    {
        if (!LinkCipherProvider::loaded())
            GTEST_SKIP() << "no 512-bit AES instructions here: OpenSSL's own cipher serves";
    }
};

// Both null cases are caught here, so a failed fetch reaches the caller's comparison as a string
// instead of a null pointer, from which no std::string can be made.
std::string providerOf(const EVP_CIPHER* cipher)
{
    const OSSL_PROVIDER* provider = cipher ? EVP_CIPHER_get0_provider(cipher) : nullptr;
    return provider ? OSSL_PROVIDER_get0_name(provider) : "";
}

// Stands outside the fixture, which would skip exactly the machines where nothing is loaded. The
// equality works both ways: instructions without the provider fail, and so does the provider
// without instructions.
TEST(LinkCipherProviderLoad, is_loaded_exactly_where_the_instructions_are)
{
    EXPECT_EQ(WideAesGcm::available(), LinkCipherProvider::loaded());
}

// libssl fetches its record ciphers by these names in the context's library
// context with its query.
TEST_F(LinkCipherProviderTest, answers_the_names_libssl_asks_for)
{
    for (const char* name : {"id-aes256-GCM", "id-aes128-GCM", "AES-256-GCM"}) {
        // A fetch hands over a reference of its own, which is released at the end of each round.
        EVP_CIPHER* cipher =
            EVP_CIPHER_fetch(LinkCipherProvider::context(), name, LinkCipherProvider::query());
        EXPECT_EQ("tralvic-link", providerOf(cipher)) << name;
        EVP_CIPHER_free(cipher);
    }
    // Whatever the provider does not offer still comes from OpenSSL's default.
    EVP_MD* digest = EVP_MD_fetch(LinkCipherProvider::context(), "SHA384", LinkCipherProvider::query());
    // Must stop the test here, since the next line reads the digest's provider through this
    // pointer.
    ASSERT_NE(nullptr, digest);
    EXPECT_STREQ("default", OSSL_PROVIDER_get0_name(EVP_MD_get0_provider(digest)));
    EVP_MD_free(digest);
}

// The general AEAD calls as EVP gives them, against OpenSSL's cipher.
TEST_F(LinkCipherProviderTest, serves_the_general_aead_calls)
{
    std::mt19937 random(3);
    for (const char* name : {"AES-128-GCM", "AES-256-GCM"}) {
        std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
            EVP_CIPHER_fetch(LinkCipherProvider::context(), name, LinkCipherProvider::query()),
            &EVP_CIPHER_free);
        ASSERT_TRUE(cipher) << name;
        EXPECT_EQ("tralvic-link", providerOf(cipher.get())) << name;
        EXPECT_EQ(EVP_CIPH_GCM_MODE, EVP_CIPHER_get_mode(cipher.get()));
        EXPECT_NE(0ul, EVP_CIPHER_get_flags(cipher.get()) & EVP_CIPH_FLAG_AEAD_CIPHER);

        // The length comes from the fetched cipher, 16 or 32, and by it referenceSeal picks the
        // matching OpenSSL cipher.
        const Bytes key = randomBytes(random, std::size_t(EVP_CIPHER_get_key_length(cipher.get())));
        const Bytes nonce = randomBytes(random, 12);
        const Bytes aad = randomBytes(random, 21);
        const Bytes text = randomBytes(random, 3001);
        const Sealed expected = referenceSeal(key, nonce, aad, text);

        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
            EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
        Bytes sealed(text.size());
        int length = 0;
        ASSERT_EQ(1, EVP_EncryptInit_ex2(context.get(), cipher.get(), key.data(), nonce.data(), nullptr));
        ASSERT_EQ(1, EVP_EncryptUpdate(context.get(), nullptr, &length, aad.data(), int(aad.size())));
        // 1000 bytes are 62 blocks and 8 bytes, so the second call has to go on in the middle of a
        // block.
        ASSERT_EQ(1, EVP_EncryptUpdate(context.get(), sealed.data(), &length, text.data(), 1000));
        ASSERT_EQ(1, EVP_EncryptUpdate(context.get(), sealed.data() + 1000, &length,
                                       text.data() + 1000, int(text.size() - 1000)));
        ASSERT_EQ(1, EVP_EncryptFinal_ex(context.get(), nullptr, &length));
        Bytes tag(16);
        ASSERT_EQ(1, EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()));
        EXPECT_EQ(expected.text, sealed) << name;
        EXPECT_EQ(expected.tag, tag) << name;
        // A second message needs a nonce of its own.
        EXPECT_NE(1, EVP_EncryptUpdate(context.get(), sealed.data(), &length, text.data(), 16));

        // Runs the same decryption with the right tag and with one bit of its fourth byte changed;
        // XOR with 0 leaves the tag as it is.
        for (bool rightTag : {true, false}) {
            Bytes opened(text.size());
            Bytes given = expected.tag;
            given[3] ^= rightTag ? 0 : 1;
            ASSERT_EQ(1, EVP_DecryptInit_ex2(context.get(), cipher.get(), key.data(), nonce.data(), nullptr));
            // The tag has to be known before the final call, which is where it is compared.
            ASSERT_EQ(1, EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, 16, given.data()));
            ASSERT_EQ(1, EVP_DecryptUpdate(context.get(), nullptr, &length, aad.data(), int(aad.size())));
            ASSERT_EQ(1, EVP_DecryptUpdate(context.get(), opened.data(), &length, sealed.data(),
                                           int(sealed.size())));
            EXPECT_EQ(rightTag ? 1 : 0, EVP_DecryptFinal_ex(context.get(), nullptr, &length)) << name;
            // Holds for the wrong tag too: the streaming calls hand out text before the tag is
            // judged. Only the result of the final call says whether that text may be used, so a
            // caller must not act on it earlier.
            EXPECT_EQ(text, opened);
        }
        // No tag given: the message cannot be taken as genuine.
        ASSERT_EQ(1, EVP_DecryptInit_ex2(context.get(), cipher.get(), key.data(), nonce.data(), nullptr));
        EXPECT_NE(1, EVP_DecryptFinal_ex(context.get(), nullptr, &length));
        // The refused calls can leave entries in the thread's error queue, and SSL_get_error looks
        // at that queue; leftovers could make a later TLS test see a failure that is not its own.
        ERR_clear_error();
    }
}

// Two TLS 1.2 ends over a memory pair: one with the link's context, the other
// with a plain OpenSSL context, so that every record one writes the other's
// cipher reads.
class RecordPair
{
public:
    // Builds both ends and sets their roles, but exchanges nothing until handshake is called.
    // linkConnects makes the link's end the client, otherwise it is the server.
    RecordPair(const std::string& suite, bool linkConnects)
    {
        Ice::PropertiesPtr properties = Ice::createProperties();
        // The ADH suites authenticate neither end, and OpenSSL admits such suites only at security
        // level 0. The plain context needs the same suffix.
        properties->setProperty("IceSSL.Ciphers", suite + ":@SECLEVEL=0");
        properties->setProperty("IceSSL.Protocols", "tls1_2");
        properties->setProperty("IceSSL.VerifyPeer", "0");
        m_linkContext.reset(Receiver::TlsLinkContext::create(properties));
        m_plainContext.reset(SSL_CTX_new(TLS_method()));
        SSL_CTX_set_cipher_list(m_plainContext.get(), (suite + ":@SECLEVEL=0").c_str());
        // The cipher list does not govern the suites of TLS 1.3, so the plain end is held to 1.2,
        // where the suite under test is the one agreed on.
        SSL_CTX_set_max_proto_version(m_plainContext.get(), TLS1_2_VERSION);
        // When the plain end is the server it needs Diffie-Hellman parameters for an ADH suite;
        // this lets OpenSSL choose them.
        SSL_CTX_set_dh_auto(m_plainContext.get(), 1);
        link.reset(SSL_new(m_linkContext.get()));
        plain.reset(SSL_new(m_plainContext.get()));
        BIO* one = nullptr;
        BIO* other = nullptr;
        // Each direction holds 1 MiB. The longest text sent, 600000 bytes, fits with its record
        // overhead even if nothing has been read yet.
        BIO_new_bio_pair(&one, 1 << 20, &other, 1 << 20);
        // The same BIO serves for reading and writing. The SSL object takes it over and frees it,
        // so neither end of the pair is freed here.
        SSL_set_bio(link.get(), one, one);
        SSL_set_bio(plain.get(), other, other);
        if (linkConnects) {
            SSL_set_connect_state(link.get());
            SSL_set_accept_state(plain.get());
        } else {
            SSL_set_accept_state(link.get());
            SSL_set_connect_state(plain.get());
        }
        m_inFlight = one;
    }

    // Drives both ends by turns on one thread. Each call goes as far as it can with the bytes at
    // hand, and an end that is done keeps returning 1 while the other catches up. Twenty rounds
    // bound the loop, so a handshake that stalls gives false instead of hanging.
    bool handshake()
    {
        for (int round = 0; round < 20; ++round) {
            const int a = SSL_do_handshake(link.get());
            const int b = SSL_do_handshake(plain.get());
            if (a == 1 && b == 1)
                return true;
            // Wanting to read only means that the other end has to move first; any other error
            // ends the attempt.
            if ((a != 1 && SSL_get_error(link.get(), a) != SSL_ERROR_WANT_READ) ||
                (b != 1 && SSL_get_error(plain.get(), b) != SSL_ERROR_WANT_READ))
                return false;
        }
        return false;
    }

    // Writes `data` at one end and reads it all at the other; false when the
    // reader fails (the bytes read so far in `got`).
    static bool carry(SSL* writer, SSL* reader, const Bytes& data, Bytes& got)
    {
        got.clear();
        std::size_t written = 0;
        unsigned char buffer[20000];
        while (got.size() < data.size()) {
            if (written < data.size()) {
                // After a full buffer `written` stays as it was, so the next round repeats the
                // call with the same pointer and length, as OpenSSL asks of a retried write.
                const int n = SSL_write(writer, data.data() + written,
                                        int(std::min<std::size_t>(data.size() - written, 200000)));
                if (n > 0)
                    written += std::size_t(n);
                else if (SSL_get_error(writer, n) != SSL_ERROR_WANT_WRITE)
                    return false;
            }
            // One read follows each write, and a read gives at most one record, 16384 bytes of
            // text. Once all is written the loop goes on with reads alone until the lengths agree.
            const int n = SSL_read(reader, buffer, sizeof buffer);
            if (n > 0)
                got.insert(got.end(), buffer, buffer + n);
            else if (SSL_get_error(reader, n) != SSL_ERROR_WANT_READ)
                return false;
        }
        return true;
    }

    std::unique_ptr<SSL, decltype(&SSL_free)> link{nullptr, &SSL_free};
    std::unique_ptr<SSL, decltype(&SSL_free)> plain{nullptr, &SSL_free};
    BIO* m_inFlight = nullptr; // the link's end of the pair (owned by its SSL)

private:
    // Declared after the two SSL objects and so released before them; each SSL holds a reference
    // of its own to its context, which keeps that order harmless.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> m_linkContext{nullptr, &SSL_CTX_free};
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> m_plainContext{nullptr, &SSL_CTX_free};
};

// One parameter set. The suite name serves twice: as the entry in both cipher lists and as the
// name expected after the handshake.
struct RecordCase
{
    const char* suite;
    bool linkConnects;
};

// Takes the skip from the provider fixture and the suite and role from the parameter, so the
// record tests run only where the provider is loaded.
class LinkRecords : public LinkCipherProviderTest, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(LinkRecords, travel_both_ways_with_openssls_own_cipher_at_the_other_end)
{
    RecordPair pair(GetParam().suite, GetParam().linkConnects);
    ASSERT_TRUE(pair.handshake());
    EXPECT_STREQ(GetParam().suite, SSL_get_cipher_name(pair.link.get()));
    std::mt19937 random(11);
    // The lengths lie around 16384, the most text a TLS record carries: 16385 bytes need a second
    // record for the last byte, and 600000 go in three writes. One connection serves all of them,
    // so the record sequence numbers run on through both directions.
    for (std::size_t length : {1u, 100u, 16383u, 16384u, 16385u, 70000u, 600000u}) {
        const Bytes data = randomBytes(random, length);
        Bytes got;
        ASSERT_TRUE(RecordPair::carry(pair.link.get(), pair.plain.get(), data, got)) << length;
        EXPECT_EQ(data, got) << length;
        ASSERT_TRUE(RecordPair::carry(pair.plain.get(), pair.link.get(), data, got)) << length;
        EXPECT_EQ(data, got) << length;
    }
}

// A record changed on the way is refused with OpenSSL's bad-record-MAC error.
TEST_P(LinkRecords, a_record_changed_on_the_way_fails_the_read)
{
    RecordPair pair(GetParam().suite, GetParam().linkConnects);
    ASSERT_TRUE(pair.handshake());
    const Bytes data(3000, 0x42);
    // 3000 bytes fit in one record, so the change below falls in the only record waiting.
    ASSERT_EQ(int(data.size()), SSL_write(pair.plain.get(), data.data(), int(data.size())));
    // The record waits in the link's end of the pair: change a byte of its text.
    char* pending = nullptr;
    // Gives a pointer into the pair's own buffer without consuming anything, so the link later
    // reads the changed byte.
    const long length = BIO_nread0(pair.m_inFlight, &pending);
    ASSERT_GT(length, 100);
    // The record ends with the 16-byte tag, so 40 bytes from the end is text, 24 bytes ahead of
    // the tag.
    pending[length - 40] ^= 0x01;
    unsigned char buffer[4000];
    EXPECT_LE(SSL_read(pair.link.get(), buffer, sizeof buffer), 0);
    EXPECT_EQ(SSL_ERROR_SSL, SSL_get_error(pair.link.get(), -1));
    // Peeking leaves the error queued, so it is cleared afterwards to keep it out of the next
    // test's SSL_get_error.
    EXPECT_EQ(SSL_R_DECRYPTION_FAILED_OR_BAD_RECORD_MAC, ERR_GET_REASON(ERR_peek_last_error()));
    ERR_clear_error();
}

// AES-256 runs with the link in both roles, AES-128 with the link as client.
INSTANTIATE_TEST_SUITE_P(Suites, LinkRecords,
                         ::testing::Values(RecordCase{"ADH-AES256-GCM-SHA384", true},
                                           RecordCase{"ADH-AES256-GCM-SHA384", false},
                                           RecordCase{"ADH-AES128-GCM-SHA256", true}));

} // namespace
