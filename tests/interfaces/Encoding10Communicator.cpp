#include "Encoding10Communicator.h"

Encoding10Communicator::Encoding10Communicator()
{
    Ice::InitializationData init;
    init.properties = Ice::createProperties();
    init.properties->setProperty("Ice.Default.EncodingVersion", "1.0");
    // The tests close connections at teardown and provoke refused dispatches
    // on purpose; neither needs a warning on stderr.
    init.properties->setProperty("Ice.Warn.Connections", "0");
    init.properties->setProperty("Ice.Warn.Dispatch", "0");
    m_communicator = Ice::initialize(init);
}

Encoding10Communicator::~Encoding10Communicator()
{
    m_communicator->destroy();
}
