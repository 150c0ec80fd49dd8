#pragma once

#include "ClipboardDeviceSessionIce.h"
#include "IClipboard.h"
#include "RemoteCpb.h"

namespace ZyrClipboard {

class ClipboardManager;

// The makers of clipboard endpoints, which also tie each new endpoint's signals
// to the manager's slots. Called by the manager (the local ones under its local
// lock, the remote one outside its locks).

// The X11 clipboard (render, update and set-data signals connected), switched
// on or off as enabled says.
IClipboardPtr createLocalClipboard(ClipboardManager* manager, bool enabled);
// The clipboard of the session's sender (all four signals connected), not yet
// connected to the session (RemoteCpb::connectToSession); a null session is a
// null-handle error.
RemoteCpbPtr createRemoteClipboard(ClipboardManager* manager, const ClipboardDeviceSessionIcePtr& session);
// Null endpoints for the proxy paths, which this platform never opens.
IClipboardPtr createLocalClipboardProxy(ClipboardManager* manager, bool enabled);
IClipboardPtr createRemoteClipboardProxy(ClipboardManager* manager);

} // namespace ZyrClipboard
