/*
 * Finds an adapter's port by walking each endpoint's chain of nested infos, because a secure
 * endpoint wraps the TCP info that holds it.
 */
#include "AdapterPort.h"

#include <Ice/Endpoint.h>

namespace TestPeer {

int listeningPort(const Ice::ObjectAdapterPtr& adapter)
{
    for (const Ice::EndpointPtr& endpoint : adapter->getEndpoints()) {
        for (Ice::EndpointInfoPtr info = endpoint->getInfo(); info; info = info->underlying) {
            const Ice::IPEndpointInfoPtr ip = Ice::IPEndpointInfoPtr::dynamicCast(info);
            if (ip)
                return ip->port;
        }
    }
    return 0;
}

} // namespace TestPeer
