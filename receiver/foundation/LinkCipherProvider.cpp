/*
 * Gives OpenSSL AES-128-GCM and AES-256-GCM ciphers that run on WideAesGcm, as a built-in provider
 * inside a library context of its own. The first call to any LinkCipherProvider method builds that
 * context, and the outcome is kept from then on. OpenSSL finds the ciphers through queryOperation
 * and calls them through the dispatch tables, with a GcmContext holding the state between calls. A
 * context works in two ways: general messages go through init, update and final, while a TLS 1.2
 * record is handled by one update call after its additional data has been set.
 */
#include "LinkCipherProvider.h"

#include "WideAesGcm.h"

#include <openssl/core.h>
#include <openssl/core_dispatch.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <cstddef>
#include <cstring>
#include <new>

namespace Receiver {

namespace {

// The same name stands in kQuery and in the property strings of kCiphers; they must change
// together, or fetches no longer prefer these ciphers.
constexpr const char* kProviderName = "tralvic-link";
// The leading "?" makes this a preference, so algorithms this provider lacks still come from the
// default provider.
constexpr const char* kQuery = "?provider=tralvic-link";
constexpr std::size_t kNonceBytes = WideAesGcm::kNonceBytes;
constexpr std::size_t kTagBytes = WideAesGcm::kTagBytes;
// TLS 1.2 GCM records: 4 bytes of the nonce from the key block, 8 in the
// record before the text, the tag after it; 13 bytes of additional data
// (sequence, type, version, length).
constexpr std::size_t kFixedBytes = 4;
// The 4 fixed and 8 explicit bytes together fill GCM's 12-byte nonce.
constexpr std::size_t kExplicitBytes = 8;
// 8 + 1 + 2 + 2 bytes, which puts the big-endian length at offsets 11 and 12.
constexpr std::size_t kRecordAadBytes = 13;

// One cipher context: a key, the general calls' message, the records' state.
struct GcmContext
{
    explicit GcmContext(std::size_t bytes) : keyBytes(bytes) {}

    WideAesGcm gcm;
    // Set at creation to 16 or 32; initialise refuses a key of another length.
    std::size_t keyBytes;
    // Set by each init call, and read by the parameter handlers, whose rules differ by direction.
    bool encrypting = false;
    bool keySet = false;
    // General calls: a nonce for the next message, a message under way, its tag.
    bool nonceSet = false;
    // True from the first piece of a message until finalise; a new key or nonce also ends the
    // message.
    bool started = false;
    unsigned char nonce[kNonceBytes] = {};
    // Holds the computed tag when encrypting and the expected one when decrypting.
    unsigned char tag[kTagBytes] = {};
    // How many leading tag bytes finalise compares; the caller may shorten it.
    std::size_t tagBytes = kTagBytes;
    bool tagKnown = false;
    // Records: the fixed nonce part, the next explicit part when encrypting,
    // and the additional data of the next record with its text length.
    bool recordNonceSet = false;
    unsigned char fixedNonce[kFixedBytes] = {};
    // Sent with the record and then counted up, so that no two records under one key share a
    // nonce.
    unsigned char explicitNonce[kExplicitBytes] = {};
    bool recordAadSet = false;
    unsigned char recordAad[kRecordAadBytes] = {};
    // Text length taken from the additional data, against which cryptRecord checks the record it
    // is given.
    std::size_t recordTextBytes = 0;
};

GcmContext* contextOf(void* context)
{
    return static_cast<GcmContext*>(context);
}

// The nothrow form reports a failed allocation as null, since an exception must not pass through
// OpenSSL's C code.
void* newContext128(void*)
{
    return new (std::nothrow) GcmContext(16);
}

void* newContext256(void*)
{
    return new (std::nothrow) GcmContext(32);
}

void freeContext(void* context)
{
    delete contextOf(context);
}

// The copy includes nonces, tag and record state, not just the key.
void* duplicateContext(void* context)
{
    return new (std::nothrow) GcmContext(*contextOf(context));
}

bool sameBytes(const unsigned char* a, const unsigned char* b, std::size_t length)
{
    // Gathers the differences of all bytes instead of stopping at the first, so the time taken
    // does not reveal how much of a tag was right.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The record's additional data: the length it names loses the explicit nonce,
// and when decrypting the tag, so that it names the text.
bool takeRecordAad(GcmContext& context, const OSSL_PARAM& parameter)
{
    if (parameter.data_type != OSSL_PARAM_OCTET_STRING || parameter.data_size != kRecordAadBytes)
        return false;
    unsigned char* aad = context.recordAad;
    std::memcpy(aad, parameter.data, kRecordAadBytes);
    std::size_t length = std::size_t(aad[11]) << 8 | aad[12];
    // For 100 bytes of text and a 16-byte tag, the length given is 108 when encrypting (nonce and
    // text) and 124 when decrypting (tag too). Both come out as 100.
    const std::size_t overhead = kExplicitBytes + (context.encrypting ? 0 : kTagBytes);
    // A smaller length would wrap around in the unsigned subtraction below.
    if (length < overhead)
        return false;
    length -= overhead;
    // The shortened length goes back into the data because these are the bytes that get
    // authenticated.
    aad[11] = static_cast<unsigned char>(length >> 8);
    aad[12] = static_cast<unsigned char>(length);
    context.recordTextBytes = length;
    context.recordAadSet = true;
    return true;
}

// Takes either the 4 fixed bytes or a whole nonce. When decrypting, the fixed part is enough,
// since each record brings its explicit part along.
bool takeRecordNonce(GcmContext& context, const OSSL_PARAM& parameter)
{
    if (parameter.data_type != OSSL_PARAM_OCTET_STRING)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(parameter.data);
    if (parameter.data_size == kFixedBytes) {
        std::memcpy(context.fixedNonce, bytes, kFixedBytes);
        // The explicit part starts anywhere and counts up, as OpenSSL's does.
        if (context.encrypting && RAND_bytes(context.explicitNonce, kExplicitBytes) != 1)
            return false;
    } else if (parameter.data_size == kNonceBytes) {
        // A whole nonce also sets where the explicit part starts counting.
        std::memcpy(context.fixedNonce, bytes, kFixedBytes);
        std::memcpy(context.explicitNonce, bytes + kFixedBytes, kExplicitBytes);
    } else {
        return false;
    }
    context.recordNonceSet = true;
    return true;
}

// Null data only sets the tag length. Tag bytes are accepted for decryption alone, because
// encryption computes its own.
bool takeTag(GcmContext& context, const OSSL_PARAM& parameter)
{
    if (parameter.data_type != OSSL_PARAM_OCTET_STRING || parameter.data_size == 0 ||
        parameter.data_size > kTagBytes)
        return false;
    if (parameter.data) {
        if (context.encrypting)
            return false;
        std::memcpy(context.tag, parameter.data, parameter.data_size);
        context.tagKnown = true;
    }
    context.tagBytes = parameter.data_size;
    return true;
}

// Applies the parameters in array order and stops at the first one refused; those before it stay
// in force. A null array is allowed and changes nothing.
int setContextParameters(void* vcontext, const OSSL_PARAM parameters[])
{
    GcmContext& context = *contextOf(vcontext);
    for (const OSSL_PARAM* p = parameters; p && p->key; ++p) {
        bool taken = true;
        if (std::strcmp(p->key, OSSL_CIPHER_PARAM_AEAD_TLS1_AAD) == 0) {
            taken = takeRecordAad(context, *p);
        } else if (std::strcmp(p->key, OSSL_CIPHER_PARAM_AEAD_TLS1_IV_FIXED) == 0) {
            taken = takeRecordNonce(context, *p);
        } else if (std::strcmp(p->key, OSSL_CIPHER_PARAM_AEAD_TAG) == 0) {
            taken = takeTag(context, *p);
        } else if (std::strcmp(p->key, OSSL_CIPHER_PARAM_AEAD_IVLEN) == 0) {
            std::size_t length = 0;
            // The nonce length can be confirmed but not changed: every other value is refused.
            taken = OSSL_PARAM_get_size_t(p, &length) == 1 && length == kNonceBytes;
        }
        // Others (the TLS version and MAC size libssl tells every cipher) do not apply.
        if (!taken)
            return 0;
    }
    return 1;
}

// A null key or nonce keeps what was set before, so a caller can set the key once and then give
// only a new nonce per message.
int initialise(void* vcontext, bool encrypting, const unsigned char* key, std::size_t keyLength,
               const unsigned char* nonce, std::size_t nonceLength, const OSSL_PARAM parameters[])
{
    GcmContext& context = *contextOf(vcontext);
    // Must come before the parameters, since the tag and record handlers look at the direction.
    context.encrypting = encrypting;
    if (key) {
        if (keyLength != context.keyBytes || !context.gcm.setKey(key, keyLength))
            return 0;
        context.keySet = true;
        context.started = false;
        // The record nonce belongs to the old key, so it has to be supplied again after a key
        // change.
        context.recordNonceSet = false;
    }
    if (nonce) {
        if (nonceLength != kNonceBytes)
            return 0;
        std::memcpy(context.nonce, nonce, kNonceBytes);
        context.nonceSet = true;
        context.started = false;
        // Drops the previous message's tag. The parameters are read afterwards, so a tag passed in
        // the same call still counts.
        context.tagKnown = false;
    }
    return setContextParameters(vcontext, parameters);
}

int encryptInit(void* context, const unsigned char* key, std::size_t keyLength,
                const unsigned char* nonce, std::size_t nonceLength, const OSSL_PARAM parameters[])
{
    return initialise(context, true, key, keyLength, nonce, nonceLength, parameters);
}

int decryptInit(void* context, const unsigned char* key, std::size_t keyLength,
                const unsigned char* nonce, std::size_t nonceLength, const OSSL_PARAM parameters[])
{
    return initialise(context, false, key, keyLength, nonce, nonceLength, parameters);
}

// One TLS 1.2 record, in place: explicit nonce, text, tag.
int cryptRecord(GcmContext& context, unsigned char* out, std::size_t* outLength,
                std::size_t outSize, const unsigned char* in, std::size_t length)
{
    context.recordAadSet = false; // one record per additional data
    const std::size_t overhead = kExplicitBytes + kTagBytes;
    // Checks everything before touching the buffer. The length test also protects the subtraction
    // after it, and the text length must equal the one named in the additional data.
    if (!context.keySet || !context.recordNonceSet || out != in || length < overhead ||
        outSize < length || length - overhead != context.recordTextBytes)
        return 0;
    const std::size_t text = length - overhead;
    unsigned char nonce[kNonceBytes];
    std::memcpy(nonce, context.fixedNonce, kFixedBytes);
    if (context.encrypting) {
        // The explicit nonce goes in front of the text, where the receiving side reads it.
        std::memcpy(out, context.explicitNonce, kExplicitBytes);
        std::memcpy(nonce + kFixedBytes, context.explicitNonce, kExplicitBytes);
        // Counts up as a big-endian number: the last byte goes first, and a carry moves left only
        // when a byte wraps to 0, so 00 FF becomes 01 00. This happens before sealing, so a failed
        // seal uses up its value too.
        for (std::size_t i = kExplicitBytes; i-- > 0;)
            if (++context.explicitNonce[i] != 0)
                break;
        // The text keeps its place 8 bytes into the buffer and the tag is written right behind it.
        if (!context.gcm.seal(nonce, context.recordAad, kRecordAadBytes, in + kExplicitBytes,
                              out + kExplicitBytes, text, out + kExplicitBytes + text))
            return 0;
        *outLength = length;
        return 1;
    }
    std::memcpy(nonce + kFixedBytes, in, kExplicitBytes);
    // The tag is read from behind the text, and a mismatch fails the whole record. On success the
    // text still begins 8 bytes into the buffer, though the length reported covers the text alone.
    if (!context.gcm.open(nonce, context.recordAad, kRecordAadBytes, in + kExplicitBytes,
                          out + kExplicitBytes, text, in + kExplicitBytes + text))
        return 0;
    *outLength = text;
    return 1;
}

// The general calls' message begins with its first piece.
bool startMessage(GcmContext& context)
{
    // Lets update and finalise both call this without restarting a message under way.
    if (context.started)
        return true;
    if (!context.keySet || !context.nonceSet)
        return false;
    context.gcm.start(context.nonce);
    context.nonceSet = false; // a nonce serves one message
    context.started = true;
    return true;
}

// Pending record data sends the call to cryptRecord. Otherwise a null out marks the input as
// additional data, and a non-null one asks for encryption or decryption of the piece.
int update(void* vcontext, unsigned char* out, std::size_t* outLength, std::size_t outSize,
           const unsigned char* in, std::size_t length)
{
    GcmContext& context = *contextOf(vcontext);
    if (context.recordAadSet)
        return cryptRecord(context, out, outLength, outSize, in, length);
    // A null input is fine only with length 0.
    if (!startMessage(context) || (length > 0 && !in))
        return 0;
    bool done;
    if (!out)
        done = context.gcm.authenticate(in, length);
    else if (outSize < length)
        done = false;
    else if (context.encrypting)
        done = context.gcm.encrypt(in, out, length);
    else
        done = context.gcm.decrypt(in, out, length);
    if (!done)
        return 0;
    *outLength = length;
    return 1;
}

// Ends a general message. When decrypting, update has already handed out the text before the tag
// is checked here, so the caller must discard it if this returns 0.
int finalise(void* vcontext, unsigned char*, std::size_t* outLength, std::size_t)
{
    GcmContext& context = *contextOf(vcontext);
    // Records finish within update, so pending record data is refused. Starting the message here
    // covers one without any pieces; a second call fails, because the nonce is used up.
    if (context.recordAadSet || !startMessage(context))
        return 0;
    unsigned char computed[kTagBytes];
    context.gcm.finish(computed);
    context.started = false;
    *outLength = 0;
    if (context.encrypting) {
        std::memcpy(context.tag, computed, kTagBytes);
        context.tagKnown = true;
        return 1;
    }
    // A tag that was never supplied fails the message. Only the first tagBytes bytes count, so a
    // shortened tag is compared with the start of the computed one.
    const bool right = context.tagKnown && sameBytes(computed, context.tag, context.tagBytes);
    // An expected tag serves one message only.
    context.tagKnown = false;
    return right ? 1 : 0;
}

// A parameter the caller did not ask for counts as success, which lets callers chain these with
// &&.
bool setSize(OSSL_PARAM* parameters, const char* name, std::size_t value)
{
    OSSL_PARAM* p = OSSL_PARAM_locate(parameters, name);
    return !p || OSSL_PARAM_set_size_t(p, value) == 1;
}

bool setInt(OSSL_PARAM* parameters, const char* name, int value)
{
    OSSL_PARAM* p = OSSL_PARAM_locate(parameters, name);
    return !p || OSSL_PARAM_set_int(p, value) == 1;
}

int getContextParameters(void* vcontext, OSSL_PARAM parameters[])
{
    const GcmContext& context = *contextOf(vcontext);
    if (!setSize(parameters, OSSL_CIPHER_PARAM_KEYLEN, context.keyBytes) ||
        !setSize(parameters, OSSL_CIPHER_PARAM_IVLEN, kNonceBytes) ||
        !setSize(parameters, OSSL_CIPHER_PARAM_AEAD_TAGLEN, context.tagBytes) ||
        !setSize(parameters, OSSL_CIPHER_PARAM_AEAD_TLS1_AAD_PAD, kTagBytes))
        return 0;
    // A tag can be read only after an encrypted message was finished; the caller's data_size
    // decides how many bytes it gets.
    if (OSSL_PARAM* p = OSSL_PARAM_locate(parameters, OSSL_CIPHER_PARAM_AEAD_TAG)) {
        if (!context.encrypting || !context.tagKnown || p->data_size == 0 ||
            p->data_size > kTagBytes || OSSL_PARAM_set_octet_string(p, context.tag, p->data_size) != 1)
            return 0;
    }
    // Both names get the same answer: for records the fixed part with the next explicit part,
    // otherwise the last nonce given to init.
    for (const char* name : {OSSL_CIPHER_PARAM_IV, OSSL_CIPHER_PARAM_UPDATED_IV}) {
        OSSL_PARAM* p = OSSL_PARAM_locate(parameters, name);
        if (!p)
            continue;
        unsigned char nonce[kNonceBytes];
        if (context.recordNonceSet) {
            std::memcpy(nonce, context.fixedNonce, kFixedBytes);
            std::memcpy(nonce + kFixedBytes, context.explicitNonce, kExplicitBytes);
        } else {
            std::memcpy(nonce, context.nonce, kNonceBytes);
        }
        if (OSSL_PARAM_set_octet_string(p, nonce, kNonceBytes) != 1)
            return 0;
    }
    return 1;
}

// Answers for the cipher as such, before a context exists, so the key length comes from the
// template argument.
template <std::size_t KeyBytes>
int getParameters(OSSL_PARAM parameters[])
{
    OSSL_PARAM* mode = OSSL_PARAM_locate(parameters, OSSL_CIPHER_PARAM_MODE);
    if (mode && OSSL_PARAM_set_uint(mode, EVP_CIPH_GCM_MODE) != 1)
        return 0;
    // Block size 1 tells OpenSSL that text of any length is taken without padding.
    return setSize(parameters, OSSL_CIPHER_PARAM_KEYLEN, KeyBytes) &&
           setSize(parameters, OSSL_CIPHER_PARAM_IVLEN, kNonceBytes) &&
           setSize(parameters, OSSL_CIPHER_PARAM_BLOCK_SIZE, 1) &&
           setInt(parameters, OSSL_CIPHER_PARAM_AEAD, 1) &&
           setInt(parameters, OSSL_CIPHER_PARAM_CUSTOM_IV, 1) &&
           setInt(parameters, OSSL_CIPHER_PARAM_CTS, 0) &&
           setInt(parameters, OSSL_CIPHER_PARAM_TLS1_MULTIBLOCK, 0) &&
           setInt(parameters, OSSL_CIPHER_PARAM_HAS_RAND_KEY, 0);
}

// Names what getParameters answers; the two have to be kept in step.
const OSSL_PARAM kGettable[] = {
    OSSL_PARAM_uint(OSSL_CIPHER_PARAM_MODE, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_KEYLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_IVLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_BLOCK_SIZE, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_AEAD, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_CUSTOM_IV, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_CTS, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_TLS1_MULTIBLOCK, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_HAS_RAND_KEY, nullptr),
    OSSL_PARAM_END};

// Names what getContextParameters answers.
const OSSL_PARAM kContextGettable[] = {
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_KEYLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_IVLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_AEAD_TAGLEN, nullptr),
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_IV, nullptr, 0),
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_UPDATED_IV, nullptr, 0),
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_AEAD_TAG, nullptr, 0),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_AEAD_TLS1_AAD_PAD, nullptr),
    OSSL_PARAM_END};

// The four parameters setContextParameters acts on; it ignores others instead of failing.
const OSSL_PARAM kContextSettable[] = {
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_AEAD_IVLEN, nullptr),
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_AEAD_TAG, nullptr, 0),
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_AEAD_TLS1_AAD, nullptr, 0),
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_AEAD_TLS1_IV_FIXED, nullptr, 0),
    OSSL_PARAM_END};

const OSSL_PARAM* gettable(void*)
{
    return kGettable;
}

const OSSL_PARAM* contextGettable(void*, void*)
{
    return kContextGettable;
}

const OSSL_PARAM* contextSettable(void*, void*)
{
    return kContextSettable;
}

// OpenSSL's dispatch tables hold every function as void (*)(void).
template <typename Function>
void (*entry(Function* function))(void)
{
    return reinterpret_cast<void (*)(void)>(function);
}

// The constructor and keyBytes must agree, since one sets the length a context accepts and the
// other the length the cipher announces. The { 0, nullptr } entry ends the table.
#define LINK_GCM_FUNCTIONS(newContext, keyBytes)                                                   \
    {                                                                                              \
        {OSSL_FUNC_CIPHER_NEWCTX, entry(&newContext)},                                             \
            {OSSL_FUNC_CIPHER_FREECTX, entry(&freeContext)},                                       \
            {OSSL_FUNC_CIPHER_DUPCTX, entry(&duplicateContext)},                                   \
            {OSSL_FUNC_CIPHER_ENCRYPT_INIT, entry(&encryptInit)},                                  \
            {OSSL_FUNC_CIPHER_DECRYPT_INIT, entry(&decryptInit)},                                  \
            {OSSL_FUNC_CIPHER_UPDATE, entry(&update)}, {OSSL_FUNC_CIPHER_FINAL, entry(&finalise)}, \
            {OSSL_FUNC_CIPHER_GET_PARAMS, entry(&getParameters<keyBytes>)},                        \
            {OSSL_FUNC_CIPHER_GET_CTX_PARAMS, entry(&getContextParameters)},                       \
            {OSSL_FUNC_CIPHER_SET_CTX_PARAMS, entry(&setContextParameters)},                       \
            {OSSL_FUNC_CIPHER_GETTABLE_PARAMS, entry(&gettable)},                                  \
            {OSSL_FUNC_CIPHER_GETTABLE_CTX_PARAMS, entry(&contextGettable)},                       \
            {OSSL_FUNC_CIPHER_SETTABLE_CTX_PARAMS, entry(&contextSettable)}, { 0, nullptr }        \
    }

const OSSL_DISPATCH kGcm128[] = LINK_GCM_FUNCTIONS(newContext128, 16);
const OSSL_DISPATCH kGcm256[] = LINK_GCM_FUNCTIONS(newContext256, 32);

// The names OpenSSL's default provider gives the same ciphers, so that a fetch
// by any of them (libssl asks for "id-aes256-GCM") finds ours.
const OSSL_ALGORITHM kCiphers[] = {
    {"AES-256-GCM:id-aes256-GCM:2.16.840.1.101.3.4.1.46", "provider=tralvic-link", kGcm256,
     "AES-256-GCM on 512-bit AES instructions"},
    {"AES-128-GCM:id-aes128-GCM:2.16.840.1.101.3.4.1.6", "provider=tralvic-link", kGcm128,
     "AES-128-GCM on 512-bit AES instructions"},
    {nullptr, nullptr, nullptr, nullptr}};

// Null for other operations leaves them to the default provider. A noCache of 0 allows OpenSSL to
// keep the answer.
const OSSL_ALGORITHM* queryOperation(void*, int operation, int* noCache)
{
    *noCache = 0;
    return operation == OSSL_OP_CIPHER ? kCiphers : nullptr;
}

// Nothing to release: the provider context is the address of a static variable.
void teardown(void*) {}

const OSSL_DISPATCH kProvider[] = {
    {OSSL_FUNC_PROVIDER_QUERY_OPERATION, entry(&queryOperation)},
    {OSSL_FUNC_PROVIDER_TEARDOWN, entry(&teardown)},
    {0, nullptr}};

int initialiseProvider(const OSSL_CORE_HANDLE*, const OSSL_DISPATCH*, const OSSL_DISPATCH** out,
                       void** providerContext)
{
    // Only its address matters, as a non-null provider context; the value is not used.
    static int marker;
    *out = kProvider;
    *providerContext = &marker;
    return 1;
}

struct LinkLibrary
{
    OSSL_LIB_CTX* context = nullptr;
    bool loaded = false;
};

// Returns an empty LinkLibrary on every failure, so callers see either a complete context or none.
LinkLibrary makeLinkLibrary()
{
    LinkLibrary library;
    if (!WideAesGcm::available())
        return library;
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    if (!context)
        return library;
    // The built-in provider must be registered before it can be loaded by name. The default
    // provider is loaded explicitly, because OpenSSL stops loading it by itself once another
    // provider is loaded.
    if (OSSL_PROVIDER_add_builtin(context, kProviderName, &initialiseProvider) != 1 ||
        !OSSL_PROVIDER_load(context, "default") || !OSSL_PROVIDER_load(context, kProviderName)) {
        OSSL_LIB_CTX_free(context);
        // Clears this thread's error queue, so that a later OpenSSL call is not blamed for this
        // failure.
        ERR_clear_error();
        return library;
    }
    library.context = context;
    library.loaded = true;
    return library;
}

const LinkLibrary& linkLibrary()
{
    // Built once on first use, even with several threads arriving together. A failure is
    // remembered as well and not tried again.
    static const LinkLibrary library = makeLinkLibrary();
    return library;
}

} // namespace

// Null when the provider is not in use, which OpenSSL functions take as its default library
// context.
OSSL_LIB_CTX* LinkCipherProvider::context()
{
    return linkLibrary().loaded ? linkLibrary().context : nullptr;
}

// Goes with context(): the two are null together, leaving a fetch without a preference.
const char* LinkCipherProvider::query()
{
    return linkLibrary().loaded ? kQuery : nullptr;
}

bool LinkCipherProvider::loaded()
{
    return linkLibrary().loaded;
}

} // namespace Receiver
