/*
 * Picks the held queue, or a shared empty one, once at construction.
 */
#include "LaunchQueue.h"

using ostrel_dovra_clientlib::CxAssignmentQueue;

namespace {

CxAssignmentQueue& emptyQueue()
{
    static CxAssignmentQueue empty;
    return empty;
}

} // namespace

LaunchQueue::LaunchQueue() : m_queue(m_hold ? m_hold.get() : &emptyQueue()) {}
