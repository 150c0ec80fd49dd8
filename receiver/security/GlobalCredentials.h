#pragma once

#include <string>

namespace SecurityNS {

// The process-wide credentials that the sender directory sets after its own login
// and that every silent login tries first. Any thread: every access takes the
// store's lock, readers get a copy of their own, and replaced or cleared texts are
// overwritten before they are released.
class GlobalCredentials final
{
public:
    // A copy of the credentials for one login; wipes itself when destroyed.
    struct Copy
    {
        std::string domain;
        std::string user;
        std::string password;
        Copy() = default;
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;
        ~Copy();
    };

    // Stores the three texts and marks the credentials set.
    static void set(const std::string& domain, const std::string& user, const std::string& password);
    // Wipes the texts and marks the credentials unset.
    static void clear();
    static bool isSet();
    // Fills out and returns true when the credentials are set; false otherwise.
    static bool get(Copy& out);
};

} // namespace SecurityNS
