#pragma once

#include <optional>
#include <string>

namespace TestPeer {

// One request the test allocation service received, as the client sent it.
struct AllocationRequest
{
    std::string operation;  // "RequestRedirectL3", "DoCommandLogoff", ...
    std::string scheme;     // "http" or "https"
    std::string path;       // "/client/query.asmx", "/api/api.asmx", ...
    std::string soapAction; // the SOAPAction header without its quotes
    std::string user;       // Uid, UserId or UserID of the request; "" when it has none
    std::optional<std::string> role;
    std::optional<std::string> password; // the request's password, if it carries one
    int connection = 0;     // the connection it came on, counted from 1
    std::string raw;        // request line, headers and body as received

    // The value of the first header of this name (case ignored), "" when none.
    std::string Header(const std::string& name) const;
    // The message after the headers.
    std::string Body() const;
};

} // namespace TestPeer
