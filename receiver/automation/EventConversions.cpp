#include "EventConversions.h"

namespace ZyrTralvic {

// Looking a value up never adds it: the tables are shared by every session's threads.
std::map<EmbeddedDisconnectReason, IIceDisconnectReason> DisconnectReasons::reasons_;

DisconnectReasons::DisconnectReasons()
{
    reasons_[DisconnectByController] = DisconnectReason0;
    reasons_[DisconnectByUser] = DisconnectByClient;
    reasons_[DisconnectUnknown] = DisconnectReason2;
    reasons_[::DisconnectByReceiver] = ZyrTralvic::DisconnectByReceiver;
    reasons_[::DisconnectBySender] = ZyrTralvic::DisconnectBySender;
    reasons_[DisconnectNetworkTimeout] = ZyrTralvic::DisconnectConnectionError;
}

std::map<Receiver::PamMessageStyle, IIcePamMessageStyle> ToIIcePamMessageStyle::style_;

ToIIcePamMessageStyle::ToIIcePamMessageStyle()
{
    style_[Receiver::PamMessagePromptEchoOff] = PamMessagePromptEchoOff;
    style_[Receiver::PamMessagePromptEchoOn] = PamMessagePromptEchoOn;
    style_[Receiver::PamMessageErrorMessage] = PamMessageErrorMessage;
    style_[Receiver::PamMessageTextInfo] = PamMessageTextInfo;
}

IIceDisconnectReason DisconnectReasons::convert(EmbeddedDisconnectReason reason)
{
    // Filled on the first call; C++ makes that one construction safe between threads.
    static const DisconnectReasons disconnectReasons;
    const auto found = reasons_.find(reason);
    return found == reasons_.end() ? DisconnectReason0 : found->second;
}

IIcePamMessageStyle ToIIcePamMessageStyle::convert(Receiver::PamMessageStyle style)
{
    // Filled on the first call; C++ makes that one construction safe between threads.
    static const ToIIcePamMessageStyle toIIcePamMessageStyle;
    const auto found = style_.find(style);
    return found == style_.end() ? PamMessagePromptEchoOff : found->second;
}

} // namespace ZyrTralvic
