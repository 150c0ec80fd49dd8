#pragma once

#include <QWidget>

// The names under which the UI director sees a session's window and view. Until
// the session window and display view of receiver/ui/windows land, the window is
// the stand-in of this folder and the view is the session's plain view widget.
namespace Receiver {

class SessionWindowStandIn;
using DisplayViewWindow = SessionWindowStandIn;
using DisplayView = QWidget;

} // namespace Receiver
