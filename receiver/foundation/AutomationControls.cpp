/*
 * Keeps the installed hook pointer under one static mutex, from the do-nothing hook at static
 * initialisation, through setInstance(), to null after destroy().
 */
#include "AutomationControls.h"

namespace Receiver {

std::atomic<bool> AutomationControls::m_isAppConnected{false};
std::mutex AutomationControls::m_instanceMutex;
AutomationControls* AutomationControls::m_instance = new NullAutomationControls;

AutomationControls::~AutomationControls() = default;

AutomationControls* AutomationControls::getInstance()
{
    std::lock_guard<std::mutex> guard(m_instanceMutex);
    return m_instance;
}

void AutomationControls::setInstance(AutomationControls* hook)
{
    // Called before the lock is taken, because destroy() locks the same non-recursive mutex; until
    // the assignment below getInstance() returns null.
    destroy();
    std::lock_guard<std::mutex> guard(m_instanceMutex);
    m_instance = hook;
}

void AutomationControls::destroy()
{
    AutomationControls* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_instanceMutex);
        old = m_instance;
        m_instance = nullptr;
        m_isAppConnected = false;
    }
    // Deleted outside the lock: the Ice hook waits for its dispatches to end.
    delete old;
}

void AutomationControls::interruptWait()
{
    std::lock_guard<std::mutex> guard(m_instanceMutex);
    // The lock stays held during cancelWait(), so destroy() cannot delete the hook in the middle
    // of the call.
    if (m_instance)
        m_instance->cancelWait();
}

void NullAutomationControls::start()
{
    m_isAppConnected = true;
}

} // namespace Receiver
