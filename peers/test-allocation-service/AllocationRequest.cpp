/*
 * Picks header values and the body out of the raw request text, with the first blank line as the
 * border between them.
 */
#include "AllocationRequest.h"

#include <strings.h>

namespace TestPeer {

std::string AllocationRequest::Header(const std::string& name) const
{
    const size_t headEnd = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, headEnd);
    // Starting at the first line break skips the request line. Without a blank line the whole text
    // counts as head.
    size_t line = head.find("\r\n");
    while (line != std::string::npos) {
        const size_t start = line + 2;
        const size_t next = head.find("\r\n", start);
        const std::string text = head.substr(start, next == std::string::npos ? std::string::npos : next - start);
        const size_t colon = text.find(':');
        // The colon has to sit right behind the name, so "Host" does not match "Host-Id: 1".
        if (colon == name.size() && !strncasecmp(text.c_str(), name.c_str(), name.size())) {
            const size_t value = text.find_first_not_of(' ', colon + 1);
            return value == std::string::npos ? std::string() : text.substr(value);
        }
        line = next;
    }
    return std::string();
}

std::string AllocationRequest::Body() const
{
    const size_t headEnd = raw.find("\r\n\r\n");
    return headEnd == std::string::npos ? std::string() : raw.substr(headEnd + 4);
}

} // namespace TestPeer
