#pragma once

#include "ISessionWindowDirector.h"

namespace Receiver {

// A director that asks nothing of a session window: for a window hosted without
// the UI director (tests, benchmarks). Its actions do nothing and it has no
// handlers. GUI thread.
class NullSessionWindowDirector final : public ISessionWindowDirector
{
public:
    void disconnect(DisplayViewWindow*) override {}
    void sendCtrlAltDel(DisplayViewWindow*) override {}
    QObject* getBordersHandler() override { return nullptr; }
    QObject* getSnapHandler() override { return nullptr; }
    QObject* getImageCodecQualityHandler() override { return nullptr; }
    QObject* getImageCodecIsBoostEnabledHandler() override { return nullptr; }
    bool isConnected(DisplayView*) override { return false; }
};

} // namespace Receiver
