#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

namespace ClipboardTest {

// Polls condition every 5 ms until it holds or timeout passes, handling this
// thread's Qt events in between (the local clipboard works through them).
inline bool pumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace ClipboardTest
