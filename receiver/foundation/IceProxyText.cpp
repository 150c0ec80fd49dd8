/*
 * Takes proxy text apart, edits the options of single endpoints and puts the text together again.
 * The usual path is split, then findHost or replaceHostAndPort on one endpoint, then join and
 * rebuild. Option scanning steps from token to token with skipBlanks and tokenEnd, so an option
 * name inside a quoted value is not mistaken for an option. The remaining functions only read
 * hosts, from endpoint objects or from a connection's description.
 */
#include "IceProxyText.h"

#include <Ice/Communicator.h>
#include <Ice/Endpoint.h>

#include <cctype>

namespace ZyrUtilities {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// End of the token starting at pos: a quoted token runs to its closing quote.
std::size_t tokenEnd(const std::string& text, std::size_t pos)
{
    if (pos < text.size() && text[pos] == '"') {
        const std::size_t close = text.find('"', pos + 1);
        // Without a closing quote the token takes the rest of the text, so callers still move
        // forward and finish.
        return close == std::string::npos ? text.size() : close + 1;
    }
    while (pos < text.size() && !isBlank(text[pos]))
        ++pos;
    return pos;
}

std::size_t skipBlanks(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

bool isDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

// Starts with one part, so even an empty text yields one entry and parts[0] exists. The quotes
// stay in the parts, which lets join restore the text exactly.
std::vector<std::string> IceProxyText::split(const std::string& text)
{
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ':' && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string IceProxyText::join(const std::vector<std::string>& parts)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += ':';
        text += parts[i];
    }
    return text;
}

std::string IceProxyText::hostToken(const std::string& host)
{
    // An already quoted host is left alone. The colon search comes first, so front() is not
    // reached for an empty host.
    if (host.find(':') != std::string::npos && host.front() != '"')
        return '"' + host + '"';
    return host;
}

bool IceProxyText::findHost(const std::string& endpoint, std::size_t& optionBegin, std::size_t& valueBegin,
                            std::size_t& valueEnd)
{
    std::size_t pos = 0;
    while ((pos = skipBlanks(endpoint, pos)) < endpoint.size()) {
        const std::size_t end = tokenEnd(endpoint, pos);
        if (endpoint.compare(pos, end - pos, "-h") == 0) {
            const std::size_t value = skipBlanks(endpoint, end);
            // A dash after "-h" begins the next option, so this "-h" has no value.
            if (value == end || value >= endpoint.size() || endpoint[value] == '-')
                return false;
            optionBegin = pos;
            valueBegin = value;
            valueEnd = tokenEnd(endpoint, value);
            return true;
        }
        pos = end;
    }
    return false;
}

// Copies the endpoint token by token and swaps values on the way. Blanks between an option and a
// replaced value shrink to one; other blanks stay. With host b and port 5000, "tcp -h a -p 4000"
// becomes "tcp -h b -p 5000".
std::string IceProxyText::replaceHostAndPort(const std::string& endpoint, const std::string& hostToken,
                                             const std::string& port)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < endpoint.size()) {
        if (isBlank(endpoint[pos])) {
            out += endpoint[pos++];
            continue;
        }
        const std::size_t end = tokenEnd(endpoint, pos);
        const std::string token = endpoint.substr(pos, end - pos);
        out += token;
        pos = end;
        const bool isHost = token == "-h";
        if (!isHost && token != "-p")
            continue;
        const std::size_t value = skipBlanks(endpoint, pos);
        if (value == pos || value >= endpoint.size())
            continue;
        const std::size_t valueEnd = tokenEnd(endpoint, value);
        if (isHost) {
            out += ' ' + hostToken;
        } else if (isDigits(endpoint.substr(value, valueEnd - value))) {
            out += ' ' + port;
        } else {
            // pos still stands right behind "-p", so the next rounds copy the blanks and the
            // non-numeric value unchanged.
            continue;
        }
        pos = valueEnd;
    }
    return out;
}

std::string IceProxyText::hostOf(const Ice::EndpointPtr& endpoint)
{
    // An ssl or ws endpoint wraps the transport below it, so the walk goes down through underlying
    // until a layer with IP data appears.
    for (Ice::EndpointInfoPtr info = endpoint->getInfo(); info; info = info->underlying) {
        Ice::IPEndpointInfoPtr ip = Ice::IPEndpointInfoPtr::dynamicCast(info);
        if (ip)
            return ip->host;
    }
    return std::string();
}

bool IceProxyText::namesHost(const Ice::ObjectPrx& proxy, const std::string& host)
{
    const Ice::EndpointSeq endpoints = proxy->ice_getEndpoints();
    for (const Ice::EndpointPtr& endpoint : endpoints)
        if (hostOf(endpoint) == host)
            return true;
    return false;
}

std::string IceProxyText::addressFromDescription(const std::string& description, const std::string& label)
{
    const std::size_t start = description.find(label);
    if (start == std::string::npos)
        return std::string();
    const std::size_t begin = start + label.size();
    std::size_t lineEnd = description.find('\n', begin);
    if (lineEnd == std::string::npos)
        lineEnd = description.size();
    // Searching backwards from the line's end finds the port's colon even in IPv6: "::1:42966"
    // gives "::1".
    const std::size_t colon = description.rfind(':', lineEnd - 1);
    // A colon before begin belongs to the label or earlier text, so this line has no port.
    if (colon == std::string::npos || colon < begin)
        return std::string();
    std::string address = description.substr(begin, colon - begin);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    return address;
}

Ice::ObjectPrx IceProxyText::rebuild(const Ice::ObjectPrx& proxy, const std::string& text)
{
    return proxy->ice_getCommunicator()->stringToProxy(text);
}

} // namespace ZyrUtilities
