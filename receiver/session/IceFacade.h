#pragma once

#include <Ice/Communicator.h>
#include <Ice/Router.h>

#include <mutex>
#include <string>

namespace Receiver {

// The receiver session layer's process-wide door to Ice, in its first form: it is
// bound to the main communicator at start-up and keeps the default router when one
// is enabled. The receiver-session work adds session creation and router mode for
// the session objects behind the same class. Instance() from any thread; init and
// enableDefaultRouter on the main thread.
class IceFacade final
{
public:
    static IceFacade* Instance();

    // Binds the facade to the main communicator. Called once before any session exists.
    void init(const Ice::CommunicatorPtr& communicator);
    Ice::CommunicatorPtr getCommunicator() const;

    // Keeps the communicator's default router, when it has one. The user name and
    // password are not used yet. Throws IceUtil::NullHandleException when unbound.
    void enableDefaultRouter(const std::string& user, const std::string& password);
    Ice::RouterPrx getRouter() const;

private:
    IceFacade() = default;

    mutable std::mutex m_mutex;
    Ice::CommunicatorPtr m_communicator;
    Ice::RouterPrx m_router;
};

} // namespace Receiver
