#pragma once

#include <Ice/Properties.h>

typedef struct ssl_ctx_st SSL_CTX;

namespace Receiver {

// The OpenSSL context of the receiver's link to its senders: the IceSSL.* values
// of the receiver's property set, and reads of many TLS records at once.
//
// IceSSL reads most of its properties only when it makes a context of its own;
// once the application supplies the context it drops them. So this context
// carries them itself: IceSSL.SecurityLevel, IceSSL.Protocols (the versions
// offered; unknown names are refused), IceSSL.Ciphers, IceSSL.VerifyPeer (0
// none, 1 ask, 2 require), IceSSL.CAs (a PEM file or folder) and
// IceSSL.UsePlatformCAs, IceSSL.CertFile with IceSSL.KeyFile and IceSSL.Password
// (PEM or PKCS#12; several files separated by ':'; a PEM certificate file
// without a key file holds its key too), IceSSL.PasswordRetryMax (every try
// would give the same password: one is made; below 1 no file can be loaded and
// the start is refused); relative file names are taken in IceSSL.DefaultDir. The
// password is used for the loading only and kept nowhere. IceSSL applies the
// rest itself, to any context (VerifyPeer, VerifyDepthMax, CheckCertName,
// ServerNameIndication, TrustOnly*, Trace.Security, InitOpenSSL, Random,
// EntropyDaemon). Any other IceSSL.* property (IceSSL.DH.*, a revocation check
// with IceSSL.RevocationCheck above 0, another platform's property, a misspelt
// name) is refused at the start with an error that names it: none is dropped
// without a word. Diffie-Hellman: the 1024-bit group of RFC 2409, the size
// IceSSL offers, or where the security level refuses it a group of the suite's
// strength.
//
// Records: OpenSSL's own ciphers, from its default library context.
//
// Reads: each connection reads through a PeekingSocketBio, put in place of the
// socket BIO when its handshake starts: many records a system call, none hidden
// from Ice. Writes stay with the transport's own socket BIO. The wire is unchanged: the same
// versions, suites and records as without this context.
//
// Threads: create runs on the thread that makes the communicator, before the
// IceSSL plug-in initialises; the handshake hook runs on Ice's threads, once
// per connection and handshake.
class TlsLinkContext final
{
public:
    // A new context (the caller owns it; IceSSL's setContext takes it over).
    // Throws Ice::PluginInitializationException, with the property and the
    // OpenSSL error, for a property it does not carry, a value OpenSSL refuses
    // or a file it cannot load.
    static SSL_CTX* create(const Ice::PropertiesPtr& properties);

    TlsLinkContext() = delete;
};

} // namespace Receiver
