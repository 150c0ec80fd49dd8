#pragma once

namespace ostrel_dovra_clientlib {

// Common base of the client library's service classes: counts the live objects
// of derived classes (the allocation-service client sets up process-wide SSL
// state when it is the first). The count is atomic: objects are made on the
// GUI thread and on connection threads.
class CxObject
{
public:
    CxObject();
    CxObject(const CxObject&);
    CxObject& operator=(const CxObject&) = default;
    ~CxObject();

    int GetObjectCount() const;
};

} // namespace ostrel_dovra_clientlib
