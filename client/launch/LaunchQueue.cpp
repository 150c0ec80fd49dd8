#include "LaunchQueue.h"

#include "CxAssignmentQueue.h"

CxAssignmentQueue& LaunchQueue()
{
    if (CxAssignmentQueue* queue = CxAssignmentQueue::Instance())
        return *queue;
    static CxAssignmentQueue empty;
    return empty;
}
