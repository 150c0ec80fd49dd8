#pragma once

namespace Receiver {

// Gives the application the receiver's font, "Sans Serif" at 10 points; the
// forms that want another size set their own. GUI thread, once the
// QApplication exists; tests call it to see the forms as the program shows
// them.
void setProgramFont();

} // namespace Receiver
