/*
 * Ignores the constructor's arguments and leaves setup's width and height as given.
 */
#include "DisplayViewStandIn.h"

namespace Receiver {

DisplayViewStandIn::DisplayViewStandIn(IReceiverSession&, DisplayModel*) {}

void DisplayViewStandIn::setup(int&, int&) {}

} // namespace Receiver
