#pragma once

#include <memory>

namespace ZyrClipboard {

// One piece of clipboard work, filled by the endpoint that makes it and run once
// by that endpoint's operation thread. Held through shared pointers: by the
// thread's queue, then by the loop while it runs; released whether or not it ran.
class IAsyncOperation
{
public:
    virtual void execute() = 0;
    virtual ~IAsyncOperation();
};

typedef std::shared_ptr<IAsyncOperation> IAsyncOperationPtr;

} // namespace ZyrClipboard
