#pragma once

// Something to call on the GUI thread when a watched signal arrives (the
// session bar shows itself on SIGUSR1 from a second start of the client).
class SignalObserver
{
public:
    virtual ~SignalObserver() = default;
    virtual void OnSignal() = 0;
};
