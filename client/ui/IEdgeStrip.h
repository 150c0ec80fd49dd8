#pragma once

// The edge strip as the application object sees it: the invisible line at a
// screen edge that calls the session bar up. The session bar's library makes
// it (through the factory the program hands the application object) and owns
// it for the life of the process; the application only asks it to call the
// bar up at the pointer and to move to the configured edge. GUI thread only.

#include <functional>

class MorvikCustomEventQueue;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
}

namespace ostrel_dovra_morvik {
class MorvikApplication;
}

class IEdgeStrip
{
public:
    virtual ~IEdgeStrip() = default;
    // Calls the session bar up at the pointer.
    virtual void ShowDialogAtCursor() = 0;
    // Re-reads the configured edge and whether the bar is enabled, and places,
    // shows or hides the strip.
    virtual void UpdatePlacement() = 0;
};

// Makes and shows the strip; the result is never deleted by the application.
using EdgeStripFactory =
    std::function<IEdgeStrip*(ostrel_dovra_morvik::MorvikApplication& application,
                              ostrel_dovra_clientlib::CxConfiguration* configuration, MorvikCustomEventQueue* eventQueue)>;
