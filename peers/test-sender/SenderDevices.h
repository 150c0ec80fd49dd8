#pragma once

// The sender's halves of the device channels, one class each; every one records
// what the receiver calls on it (SenderDeviceSession::record) and is made with its
// servant, behind the script's missing operations, by create(communicator,
// adapter, state).
#include "SenderClipboardDevice.h"
#include "SenderKeybdMouseDevice.h"
#include "SenderMicDevice.h"
#include "SenderNullDevice.h"
#include "SenderSpeakerDevice.h"
#include "SenderUsbDevice.h"
