#pragma once

#include "CustomEvent.h"

// The four steps of the receiver's orderly shutdown, posted one after the other by
// the shutdown thread to the application object and carried out on the GUI thread.
class DisconnectAllEvent final : public Utilities::CustomEvent<DisconnectAllEvent>
{
};

class StopIceEvent final : public Utilities::CustomEvent<StopIceEvent>
{
};

class StopHandlersEvent final : public Utilities::CustomEvent<StopHandlersEvent>
{
};

class StopQtEvent final : public Utilities::CustomEvent<StopQtEvent>
{
};
