#pragma once

#include "EmbeddedDisconnectReason.h"

#include <IReceiverIntf.h>
#include <IceTralvicTypeInfo.h>

#include <map>

namespace ZyrTralvic {

// The receiver's disconnect reason as the controlling program receives it: 0 to 5
// each to the same number; any other value to 0. Filled once, on first use; read
// by any thread.
class DisconnectReasons final
{
public:
    static IIceDisconnectReason convert(EmbeddedDisconnectReason reason);

private:
    static std::map<EmbeddedDisconnectReason, IIceDisconnectReason> reasons_;
};

// A sender's PAM message style as the controlling program receives it: 0 to 3 each
// to the same number; any other value to 0. Filled once, on first use; read by any
// thread.
class ToIIcePamMessageStyle final
{
public:
    static IIcePamMessageStyle convert(Receiver::PamMessageStyle style);

private:
    static std::map<Receiver::PamMessageStyle, IIcePamMessageStyle> style_;
};

} // namespace ZyrTralvic
