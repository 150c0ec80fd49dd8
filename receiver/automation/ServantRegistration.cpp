/*
 * Turns failures while registering or removing a servant into exceptions the controlling program
 * can receive, logging each first.
 */
#include "ServantRegistration.h"

#include "Logger.h"
#include "QtString.h"

#include <IceTralvicTypeInfo.h>

#include <new>

namespace ZyrTralvic {

void failRegistration(const char* where)
{
    try {
        // Rethrows the exception in flight to sort it by type; with none in flight this would end
        // the process through std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        ZLOG_ERROR(where << ": Out of memory!");
        throw IIceOutOfMemoryException();
    } catch (...) {
        ZLOG_ERROR(where << ": Unhandled exception!");
        throw IIceFailedException();
    }
}

void removeCalledServant(const Ice::Current& current, const char* servantClass)
{
    try {
        const Ice::Identity identity = current.id;
        if (!current.adapter)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // Throws NotRegisteredException when an overlapping Destroy has already removed the
        // identity, which becomes IIceFailedException below.
        current.adapter->remove(identity);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG(servantClass << "::Destroy: " << e);
        throw IIceFailedException();
    } catch (...) {
        ZLOG_DEBUG(servantClass << "::Destroy: Unspecified exception!");
        throw IIceFailedException();
    }
}

} // namespace ZyrTralvic
