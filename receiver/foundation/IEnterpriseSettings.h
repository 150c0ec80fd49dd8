#pragma once

#include <map>
#include <string>

namespace Receiver {

// Where the enterprise archive keeps the user's settings: the enterprise directory
// service (Receiver::EsDirectory of receiver/directory implements this). Both calls
// first obtain a session with the service, which can ask the user for credentials,
// and throw an exception derived from ZyrUtilities::Exception when the service
// cannot be reached or refuses. GUI thread; the calls block until the service answers.
class IEnterpriseSettings
{
public:
    using Dictionary = std::map<std::string, std::string>;

    virtual ~IEnterpriseSettings() = default;

    // Stores the dictionary (full name -> text) as the user's settings.
    virtual void setSettings(Dictionary& settings) = 0;
    // Sends full name -> default text; returns the service's full name -> text.
    virtual Dictionary getSettings(Dictionary& defaults) = 0;

    // The process-wide store that the archive factory hands to enterprise archives.
    // The application installs the enterprise directory's accessor at start-up;
    // until then there is none (instance() returns null).
    using Accessor = IEnterpriseSettings* (*)();
    static void setAccessor(Accessor accessor);
    static IEnterpriseSettings* instance();
};

} // namespace Receiver
