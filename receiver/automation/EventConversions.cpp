/*
 * Translates two kinds of receiver values, disconnect reasons and PAM message styles, into the
 * automation interface's enumerations by lookup in static maps. The first call of each convert
 * fills its map under a once_flag, and concurrent first callers wait until the filling is
 * complete. A filling that throws leaves the flag unset, so the next call tries again.
 */
#include "EventConversions.h"

#include <mutex>

namespace ZyrTralvic {

namespace {
std::once_flag reasonsFilled;
std::once_flag stylesFilled;
} // namespace

std::map<EmbeddedDisconnectReason, IIceDisconnectReason> DisconnectReasons::reasons_;
std::map<Receiver::PamMessageStyle, IIcePamMessageStyle> ToIIcePamMessageStyle::style_;

// After the one filling the tables are only read, by every session's threads at
// once: a value they do not hold gives 0 and is not added.

IIceDisconnectReason DisconnectReasons::convert(EmbeddedDisconnectReason reason)
{
    std::call_once(reasonsFilled, [] {
        reasons_[DisconnectByController] = DisconnectReason0;
        reasons_[DisconnectByUser] = DisconnectByClient;
        reasons_[DisconnectUnknown] = DisconnectReason2;
        // The leading :: picks the receiver's enumerator; unqualified, the name would mean the one
        // in ZyrTralvic.
        reasons_[::DisconnectByReceiver] = ZyrTralvic::DisconnectByReceiver;
        reasons_[::DisconnectBySender] = ZyrTralvic::DisconnectBySender;
        reasons_[DisconnectNetworkTimeout] = ZyrTralvic::DisconnectConnectionError;
    });
    // find instead of operator[], which would insert a missing key and so change a map other
    // threads are reading.
    const auto found = reasons_.find(reason);
    return found == reasons_.end() ? DisconnectReason0 : found->second;
}

IIcePamMessageStyle ToIIcePamMessageStyle::convert(Receiver::PamMessageStyle style)
{
    std::call_once(stylesFilled, [] {
        style_[Receiver::PamMessagePromptEchoOff] = PamMessagePromptEchoOff;
        style_[Receiver::PamMessagePromptEchoOn] = PamMessagePromptEchoOn;
        style_[Receiver::PamMessageErrorMessage] = PamMessageErrorMessage;
        style_[Receiver::PamMessageTextInfo] = PamMessageTextInfo;
    });
    const auto found = style_.find(style);
    return found == style_.end() ? PamMessagePromptEchoOff : found->second;
}

} // namespace ZyrTralvic
