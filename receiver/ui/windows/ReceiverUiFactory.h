#pragma once

#include <vector>

class QWidget;

namespace Receiver {

class DisplayView;
class IUiDirector;
class WindowSelectWidget;

// Makes the receiver's platform widgets: the window picker of this platform.
// Process-wide: ZyrUtilities::Singleton<ReceiverUiFactory>::Instance().
// Threads: GUI thread. Ownership: the caller owns what it makes.
class ReceiverUiFactory
{
public:
    virtual ~ReceiverUiFactory() = default;

    // A picker (X11) of views, in their order; parent and name may be null.
    virtual WindowSelectWidget* createWindowSelectWidget(IUiDirector* director,
                                                         std::vector<DisplayView*> views, QWidget* parent,
                                                         const char* name);
};

} // namespace Receiver
