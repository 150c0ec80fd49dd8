#pragma once

class QEvent;

namespace ZyrUtilities {
class CustomEventObject;
}

namespace ZyrTralvic {

// Hands work to the GUI thread with event (which it takes over) and returns once
// the GUI thread has run it, testing every 80 ms; on the GUI thread the work runs
// at once. work's own outputs tell whether it succeeded. Never call it on a thread
// the GUI thread waits for.
void runOnGuiThread(ZyrUtilities::CustomEventObject& work, QEvent* event);

} // namespace ZyrTralvic
