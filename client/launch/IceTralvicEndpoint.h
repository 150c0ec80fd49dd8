#pragma once

// The receiver's automation endpoint as the client reads it from the
// endpoint file: one line, TralvicAutomation.Proxy="<stringified proxy>".
// ParseLine keeps the text between the first and the last double quote after
// the first "="; the transport is read from that proxy text by Ice's own
// parser (a quoted identity may hold ':' or "-t:"), the host and port by fixed
// markers ("-h", "-p"), falling back to "tcp", "127.0.0.1" and "10000".
// Nothing here throws or reads past the text, whatever the line holds.
//
// Owned by its receiver automation client and used on that client's thread;
// the communicator and proxy holders keep a plain pointer to the reader of
// the client that set up last. No lock.

#include <string>

class IceTralvicEndpoint
{
public:
    IceTralvicEndpoint() = default;
    virtual ~IceTralvicEndpoint();

    // Replaces everything with what line says; valid when it carries a quoted
    // value (then the proxy is that value), else the proxy is the whole line.
    void ParseLine(const std::string& line);
    bool IsValid() const { return m_IsValid; }
    std::string GetProxyString() const { return m_Proxy; }
    // The proxy up to its first blank.
    std::string GetIdentity() const;
    // The transport of the proxy's first endpoint as Ice parses the proxy;
    // when Ice refuses the text, the word after the first "-t:"; "tcp" when
    // there is none either.
    std::string GetProtocol() const;
    bool IsTcp() const { return GetProtocol() == "tcp"; }
    bool IsSsl() const { return GetProtocol() == "ssl"; }
    // The value after "-h" up to the next blank; "127.0.0.1" without it.
    std::string GetHost() const;
    // Everything after "-p" to the end; "10000" without it.
    std::string GetPort() const;
    // "<transport> -h <host>": where the client listens for the receiver's callbacks.
    std::string GetAdapterEndpoint() const;
    // Empties the proxy text; the validity stays.
    void Clear() { m_Proxy.clear(); }

    std::string m_Proxy;
    bool m_IsValid = false;
    std::string m_InstallDirectory; // the receiver's directory; its certificates lie under it

private:
    // The last proxy text parsed and its transport ("" when Ice refused it).
    mutable bool m_Parsed = false;
    mutable std::string m_ParsedProxy;
    mutable std::string m_ParsedTransport;
};
