/*
 * Gives each connect outcome its own event type, recognised by the ID from its CustomEvent base.
 * ConnectObject compares these IDs: connected and reconnected call the session directly, the
 * others become signals.
 */
#pragma once

#include "CustomEvent.h"

namespace Receiver {

// The connect-state events a connect or reconnect thread hands to the GUI thread
// (ConnectObject); none carries data.
class ConnectedEvent final : public Utilities::CustomEvent<ConnectedEvent> {};
class ReconnectedEvent final : public Utilities::CustomEvent<ReconnectedEvent> {};
// Alone among these, it is still handled after its worker was stopped, provided the session has
// not been deleted.
class DisconnectEvent final : public Utilities::CustomEvent<DisconnectEvent> {};
class AuthenticationCancelledEvent final : public Utilities::CustomEvent<AuthenticationCancelledEvent> {};
class ConnectFailureNotAuthenticatedEvent final : public Utilities::CustomEvent<ConnectFailureNotAuthenticatedEvent> {};
class ConnectFailureNotAuthorizedEvent final : public Utilities::CustomEvent<ConnectFailureNotAuthorizedEvent> {};
class ConnectFailureDnsLookupEvent final : public Utilities::CustomEvent<ConnectFailureDnsLookupEvent> {};
class ConnectFailureConnectTimeoutEvent final : public Utilities::CustomEvent<ConnectFailureConnectTimeoutEvent> {};
class ConnectFailureUnknownEvent final : public Utilities::CustomEvent<ConnectFailureUnknownEvent> {};

} // namespace Receiver
