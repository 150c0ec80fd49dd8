// A communicator set up as every communicator of this system (encoding 1.0 by
// default), destroyed with this object. Made and destroyed on the test's
// thread; the object owns the communicator.
#pragma once

#include <Ice/Ice.h>

class Encoding10Communicator final
{
public:
    Encoding10Communicator();
    ~Encoding10Communicator();
    Encoding10Communicator(const Encoding10Communicator&) = delete;
    Encoding10Communicator& operator=(const Encoding10Communicator&) = delete;

    const Ice::CommunicatorPtr& get() const { return m_communicator; }

private:
    Ice::CommunicatorPtr m_communicator;
};
