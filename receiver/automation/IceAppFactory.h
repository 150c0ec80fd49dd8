#pragma once

#include <IceTralvicTypeInfo.h>

#include <Ice/ObjectAdapter.h>

namespace Receiver {
class IReceiverApplication;
}

namespace ZyrTralvic {

// Makes the automation application servant. One factory is installed per process
// (embedded mode installs IceTralvicAppFactory during the option scan); an
// installed factory is never deleted. Main thread.
class IceAppFactory
{
public:
    virtual ~IceAppFactory();

    static IceAppFactory* getInstance();
    // Installs factory; the previous one is neither deleted nor told.
    static void setInstance(IceAppFactory* factory);

    // The base form asks the installed factory; it throws IIceFailedException when
    // none is installed or the installed one does not override this operation.
    virtual IIceAppPtr createIceApp(Ice::ObjectAdapterPtr adapter, Receiver::IReceiverApplication& app);

private:
    static IceAppFactory* m_instance;
};

} // namespace ZyrTralvic
