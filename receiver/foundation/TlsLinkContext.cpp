#include "TlsLinkContext.h"

#include "AsciiCase.h"
#include "PeekingSocketBio.h"

#include <Ice/LocalException.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Receiver {

namespace {

// A failure to set the context up: what went wrong and OpenSSL's own words for it.
[[noreturn]] void refuse(const std::string& what)
{
    std::string reason = "IceSSL: " + what;
    char text[256];
    for (unsigned long code = ERR_get_error(); code != 0; code = ERR_get_error()) {
        ERR_error_string_n(code, text, sizeof text);
        reason += "\n";
        reason += text;
    }
    throw Ice::PluginInitializationException(__FILE__, __LINE__, reason);
}

// Every IceSSL property a property set can hold, and who applies it. IceSSL
// reads most of its properties only when it makes a context of its own; those
// this context carries itself. A property neither carries (one IceSSL reads
// only on other platforms, a misspelt one, one this context cannot give) would
// be dropped without a word: the start is refused instead.
struct KnownProperty
{
    const char* name;
    bool isPrefix; // the name and anything after it
};

const KnownProperty carriedHere[] = {
    // IceSSL reads these only for a context of its own.
    {"IceSSL.DefaultDir", false},
    {"IceSSL.CAs", false},
    {"IceSSL.UsePlatformCAs", false},
    {"IceSSL.CertFile", false},
    {"IceSSL.KeyFile", false},
    {"IceSSL.Password", false},
    {"IceSSL.PasswordRetryMax", false},
    {"IceSSL.SecurityLevel", false},
    // Set here, and by IceSSL again on any context.
    {"IceSSL.Protocols", false},
    {"IceSSL.Ciphers", false},
};

const KnownProperty appliedByIceSsl[] = {
    // IceSSL applies these whatever the context: to each connection, to its
    // trust decisions, or to the OpenSSL library as a whole.
    {"IceSSL.VerifyPeer", false},
    {"IceSSL.VerifyDepthMax", false},
    {"IceSSL.CheckCertName", false},
    {"IceSSL.ServerNameIndication", false},
    {"IceSSL.TrustOnly", false},
    {"IceSSL.TrustOnly.Client", false},
    {"IceSSL.TrustOnly.Server", true},
    {"IceSSL.Trace.Security", false},
    {"IceSSL.InitOpenSSL", false},
    {"IceSSL.Random", false},
    {"IceSSL.EntropyDaemon", false},
    // Revocation: read only with IceSSL.RevocationCheck above 0 (refused below).
    {"IceSSL.RevocationCheck", false},
    {"IceSSL.RevocationCheckCacheOnly", false},
    {"IceSSL.CertificateRevocationListFiles", false},
};

bool isListed(const std::string& name, const KnownProperty* begin, const KnownProperty* end)
{
    return std::any_of(begin, end, [&](const KnownProperty& known) {
        return known.isPrefix ? name.compare(0, std::strlen(known.name), known.name) == 0
                              : name == known.name;
    });
}

[[noreturn]] void refuseUncarried(const std::string& what)
{
    refuse("the receiver's link to its senders does not carry " + what +
           "; remove it from the Ice configuration");
}

void refuseWhatIsNotCarried(const Ice::PropertiesPtr& properties)
{
    for (const auto& property : properties->getPropertiesForPrefix("IceSSL.")) {
        const std::string& name = property.first;
        if (!isListed(name, std::begin(carriedHere), std::end(carriedHere)) &&
            !isListed(name, std::begin(appliedByIceSsl), std::end(appliedByIceSsl)))
            refuseUncarried(name);
    }
    if (properties->getPropertyAsInt("IceSSL.RevocationCheck") > 0)
        refuseUncarried("IceSSL.RevocationCheck above 0 (no revocation list is checked)");
    const bool namesFiles = !properties->getProperty("IceSSL.CAs").empty() ||
                            !properties->getProperty("IceSSL.CertFile").empty() ||
                            !properties->getProperty("IceSSL.KeyFile").empty();
    // IceSSL tries each file as often as this allows, with the one password
    // IceSSL.Password gives: one try gives what every further one would, and
    // below 1 no file is loaded at all.
    if (namesFiles && properties->getPropertyAsIntWithDefault("IceSSL.PasswordRetryMax", 3) < 1)
        refuse(
            "IceSSL.PasswordRetryMax below 1 lets no certificate, key or authority file be loaded");
}

// IceSSL.SecurityLevel, when given: OpenSSL's security level of the context.
void applySecurityLevel(SSL_CTX* context, const Ice::PropertiesPtr& properties)
{
    const int level = properties->getPropertyAsIntWithDefault("IceSSL.SecurityLevel", -1);
    if (level == -1)
        return;
    SSL_CTX_set_security_level(context, level);
    if (SSL_CTX_get_security_level(context) != level)
        refuse("unable to set SSL security level " + std::to_string(level));
}

std::vector<std::string> split(const std::string& text, const char* separators)
{
    std::vector<std::string> words;
    std::string::size_type start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        const std::string::size_type end = text.find_first_of(separators, start);
        words.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = text.find_first_not_of(separators, end);
    }
    return words;
}

// Offers only the versions the list names; an empty list leaves OpenSSL's own.
void applyProtocols(SSL_CTX* context, const std::string& list)
{
    struct Version
    {
        const char* names[4];
        std::uint64_t off;
    };
    static const Version versions[] = {
        {{"ssl3", "sslv3", nullptr, nullptr}, SSL_OP_NO_SSLv3},
        {{"tls1", "tls1_0", "tlsv1", "tlsv1_0"}, SSL_OP_NO_TLSv1},
        {{"tls1_1", "tlsv1_1", nullptr, nullptr}, SSL_OP_NO_TLSv1_1},
        {{"tls1_2", "tlsv1_2", nullptr, nullptr}, SSL_OP_NO_TLSv1_2},
        {{"tls1_3", "tlsv1_3", nullptr, nullptr}, SSL_OP_NO_TLSv1_3},
    };
    const std::vector<std::string> names = split(list, ", \t");
    if (names.empty())
        return;
    std::uint64_t off = 0;
    for (const Version& version : versions)
        off |= version.off;
    for (const std::string& name : names) {
        const std::string wanted = AsciiCase::lowered(name);
        const auto named =
            std::find_if(std::begin(versions), std::end(versions), [&](const Version& version) {
                return std::any_of(std::begin(version.names), std::end(version.names),
                                   [&](const char* known) { return known && wanted == known; });
            });
        if (named == std::end(versions))
            refuse("unrecognized protocol `" + name + "' in IceSSL.Protocols");
        off &= ~named->off;
    }
    SSL_CTX_set_options(context, off);
}

// name as given when it exists or is absolute, else in the default folder.
std::string resolve(const std::string& name, const std::string& defaultDir)
{
    struct stat info
    {
    };
    if (name.empty() || name[0] == '/' || defaultDir.empty() || stat(name.c_str(), &info) == 0)
        return name;
    return defaultDir + "/" + name;
}

bool isFolder(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The key password, for OpenSSL's callback; wiped when the loading is over.
class LoadingPassword final
{
public:
    explicit LoadingPassword(std::string text) : m_text(std::move(text)) {}
    ~LoadingPassword() { std::fill(m_text.begin(), m_text.end(), '\0'); }
    LoadingPassword(const LoadingPassword&) = delete;
    LoadingPassword& operator=(const LoadingPassword&) = delete;

    const char* text() const { return m_text.c_str(); }

    static int supply(char* buffer, int size, int, void* self)
    {
        const std::string& text = static_cast<LoadingPassword*>(self)->m_text;
        if (!buffer || size <= 0 || text.size() > static_cast<std::size_t>(size))
            return 0;
        std::memcpy(buffer, text.data(), text.size());
        return static_cast<int>(text.size());
    }

private:
    std::string m_text;
};

// Certificate, key and chain of a PKCS#12 file; false when the file is not one.
bool usePkcs12(SSL_CTX* context, const std::string& path, const LoadingPassword& password)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(path.c_str(), "rb"), &BIO_free);
    if (!file)
        refuse("unable to open certificate file " + path);
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> bundle(d2i_PKCS12_bio(file.get(), nullptr),
                                                           &PKCS12_free);
    if (!bundle) {
        ERR_clear_error(); // not DER: a PEM file
        return false;
    }
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    if (PKCS12_parse(bundle.get(), password.text(), &key, &certificate, &chain) != 1)
        refuse("unable to decode PKCS#12 file " + path);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ownedKey(key, &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> ownedCertificate(certificate, &X509_free);
    const auto freeChain = [](STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); };
    std::unique_ptr<STACK_OF(X509), decltype(freeChain)> ownedChain(chain, freeChain);
    if (!certificate || !key || SSL_CTX_use_certificate(context, certificate) != 1 ||
        SSL_CTX_use_PrivateKey(context, key) != 1)
        refuse("PKCS#12 file " + path + " holds no usable certificate and key");
    for (int i = 0; chain && i < sk_X509_num(chain); ++i)
        if (SSL_CTX_add1_chain_cert(context, sk_X509_value(chain, i)) != 1)
            refuse("unable to add the chain of " + path);
    return true;
}

void useCertificates(SSL_CTX* context, const Ice::PropertiesPtr& properties,
                     const std::string& defaultDir)
{
    const std::vector<std::string> certificates =
        split(properties->getProperty("IceSSL.CertFile"), ":");
    const std::vector<std::string> keys = split(properties->getProperty("IceSSL.KeyFile"), ":");
    if (!keys.empty() && keys.size() != certificates.size())
        refuse("IceSSL.KeyFile does not name one key file for each file of IceSSL.CertFile");
    if (certificates.empty())
        return;
    LoadingPassword password(properties->getProperty("IceSSL.Password"));
    SSL_CTX_set_default_passwd_cb(context, &LoadingPassword::supply);
    SSL_CTX_set_default_passwd_cb_userdata(context, &password);
    try {
        for (std::size_t i = 0; i < certificates.size(); ++i) {
            const std::string certificate = resolve(certificates[i], defaultDir);
            if (usePkcs12(context, certificate, password))
                continue;
            if (SSL_CTX_use_certificate_chain_file(context, certificate.c_str()) != 1)
                refuse("unable to load certificate chain from " + certificate);
            const std::string key = keys.empty() ? certificate : resolve(keys[i], defaultDir);
            if (SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1)
                refuse("unable to load private key from " + key);
            if (SSL_CTX_check_private_key(context) != 1)
                refuse("the private key in " + key + " does not match the certificate in " +
                       certificate);
        }
    } catch (...) {
        SSL_CTX_set_default_passwd_cb_userdata(context, nullptr);
        SSL_CTX_set_default_passwd_cb(context, nullptr);
        throw;
    }
    SSL_CTX_set_default_passwd_cb_userdata(context, nullptr);
    SSL_CTX_set_default_passwd_cb(context, nullptr);
}

void useAuthorities(SSL_CTX* context, const Ice::PropertiesPtr& properties,
                    const std::string& defaultDir)
{
    const std::string authorities = properties->getProperty("IceSSL.CAs");
    if (!authorities.empty()) {
        const std::string path = resolve(authorities, defaultDir);
        const bool folder = isFolder(path);
        if (SSL_CTX_load_verify_locations(context, folder ? nullptr : path.c_str(),
                                          folder ? path.c_str() : nullptr) != 1)
            refuse("unable to load certificate authorities from " + path);
    }
    if (properties->getPropertyAsInt("IceSSL.UsePlatformCAs") > 0 &&
        SSL_CTX_set_default_verify_paths(context) != 1)
        refuse("unable to load the platform's certificate authorities");
}

// The 1024-bit MODP group of RFC 2409 with generator 2: the size IceSSL's own
// context offers anonymous suites, so that senders see the same key exchange.
EVP_PKEY* defaultDiffieHellman()
{
    std::unique_ptr<BIGNUM, decltype(&BN_free)> prime(BN_get_rfc2409_prime_1024(nullptr), &BN_free);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> generator(BN_new(), &BN_free);
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(),
                                                                            &OSSL_PARAM_BLD_free);
    if (!prime || !generator || !builder || BN_set_word(generator.get(), 2) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_P, prime.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_G, generator.get()) != 1)
        return nullptr;
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> parameters(
        OSSL_PARAM_BLD_to_param(builder.get()), &OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> maker(
        EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* group = nullptr;
    if (!parameters || !maker || EVP_PKEY_fromdata_init(maker.get()) != 1 ||
        EVP_PKEY_fromdata(maker.get(), &group, EVP_PKEY_KEY_PARAMETERS, parameters.get()) != 1)
        return nullptr;
    return group;
}

// The group IceSSL's own context offers, or where the security level refuses
// it a group of the suite's strength.
void useDiffieHellman(SSL_CTX* context)
{
    EVP_PKEY* group = defaultDiffieHellman();
    if (!group || SSL_CTX_set0_tmp_dh_pkey(context, group) != 1) {
        EVP_PKEY_free(group);
        ERR_clear_error();
        SSL_CTX_set_dh_auto(context, 1);
    }
}

int verifyMode(const Ice::PropertiesPtr& properties)
{
    const int level = properties->getPropertyAsIntWithDefault("IceSSL.VerifyPeer", 2);
    if (level <= 0)
        return SSL_VERIFY_NONE;
    return level == 1 ? SSL_VERIFY_PEER : SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT;
}

// When a connection's handshake starts, before any byte is read, its socket BIO
// gives way to a peeking one for reading. A connection without a socket BIO
// (Ice's memory pairs) keeps what it has.
void readAheadThroughPeeks(const SSL* constSsl, int where, int)
{
    if (!(where & SSL_CB_HANDSHAKE_START))
        return;
    SSL* ssl = const_cast<SSL*>(constSsl);
    BIO* current = SSL_get_rbio(ssl);
    if (!current || BIO_method_type(current) != BIO_TYPE_SOCKET)
        return; // not a socket, or already peeking (a renegotiation)
    int fd = -1;
    if (BIO_get_fd(current, &fd) < 0 || fd < 0)
        return;
    BIO* peeking = PeekingSocketBio::create(fd);
    if (!peeking)
        return;
    // IceSSL gave the socket BIO as reader and writer with SSL_set_bio, which
    // holds a reference for each: the reader's goes, the writer keeps its own.
    SSL_set0_rbio(ssl, peeking);
}

} // namespace

SSL_CTX* TlsLinkContext::create(const Ice::PropertiesPtr& properties)
{
    ERR_clear_error(); // a refusal names OpenSSL's errors of this set-up only
    refuseWhatIsNotCarried(properties);
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_method()),
                                                              &SSL_CTX_free);
    if (!context)
        refuse("unable to create an OpenSSL context");
    applySecurityLevel(context.get(), properties);
    const std::string defaultDir = properties->getProperty("IceSSL.DefaultDir");
    applyProtocols(context.get(), properties->getProperty("IceSSL.Protocols"));
    const std::string ciphers = properties->getProperty("IceSSL.Ciphers");
    if (!ciphers.empty() && SSL_CTX_set_cipher_list(context.get(), ciphers.c_str()) != 1)
        refuse("invalid value for IceSSL.Ciphers: " + ciphers);
    SSL_CTX_set_verify(context.get(), verifyMode(properties), nullptr);
    useAuthorities(context.get(), properties, defaultDir);
    useCertificates(context.get(), properties, defaultDir);
    useDiffieHellman(context.get());
    SSL_CTX_set_info_callback(context.get(), &readAheadThroughPeeks);
    return context.release();
}

} // namespace Receiver
