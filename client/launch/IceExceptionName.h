#pragma once

// The Ice name of an exception as the client's messages show it, without the
// leading "::" ("Ice::ConnectionRefusedException"). Any thread.

#include <IceUtil/Exception.h>

#include <string>

inline std::string IceExceptionName(const IceUtil::Exception& e)
{
    const std::string name = e.ice_id();
    return name.compare(0, 2, "::") == 0 ? name.substr(2) : name;
}
