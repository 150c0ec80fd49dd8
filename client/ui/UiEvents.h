#pragma once

// The user interface's own event class; the others it handles are declared
// with the frame (ClientEvents.h) and the connection management
// (ConnectionEvents.h: ReconnectEvent, ClearPasswordEvent).

#include "ClientEvents.h"

// The session bar asks for one more session while others run.
class NewConnectionEvent : public CustomEvent<NewConnectionEvent>
{
};
