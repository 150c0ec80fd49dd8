/*
 * Holds one process-wide display callback behind a mutex and passes message ids to it.
 */
#include "WindowMessages.h"

#include "Logger.h"

#include <mutex>

namespace Receiver {

namespace {
std::mutex g_showMutex;
std::function<void(int)> g_show;
} // namespace

void WindowMessages::install(std::function<void(int id)> show)
{
    std::lock_guard<std::mutex> lock(g_showMutex);
    g_show = std::move(show);
}

void WindowMessages::showAsync(int id)
{
    std::function<void(int)> show;
    {
        std::lock_guard<std::mutex> lock(g_showMutex);
        show = g_show;
    }
    // Called after the lock is released, so a callback that itself calls install or showAsync
    // cannot deadlock.
    if (show)
        show(id);
    else
        ZLOG_WARN("WindowMessages::showAsync() message " << id << " (no catalogue installed)");
}

} // namespace Receiver
