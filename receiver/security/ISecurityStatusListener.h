#pragma once

namespace SecurityNS {

// The phases of a login that the session follows (status texts, automation
// events). Called on the connect thread; must return at once.
class ISecurityStatusListener
{
public:
    virtual ~ISecurityStatusListener() = default;

    virtual void statusAuthenticating() = 0;
    virtual void statusAuthorizing() = 0;
    virtual void statusAuthenticated() = 0;
    virtual void statusAuthorized() = 0;
};

} // namespace SecurityNS
