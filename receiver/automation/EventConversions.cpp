#include "EventConversions.h"

namespace ZyrTralvic {

// Looking a value up never adds it: the tables are shared by every session's threads.
const std::map<EmbeddedDisconnectReason, IIceDisconnectReason> DisconnectReasons::reasons_ = {
    {DisconnectByController, DisconnectReason0},
    {DisconnectByUser, DisconnectByClient},
    {DisconnectUnknown, DisconnectReason2},
    {::DisconnectByReceiver, ZyrTralvic::DisconnectByReceiver},
    {::DisconnectBySender, ZyrTralvic::DisconnectBySender},
    {DisconnectNetworkTimeout, ZyrTralvic::DisconnectConnectionError},
};

const std::map<Receiver::PamMessageStyle, IIcePamMessageStyle> ToIIcePamMessageStyle::style_ = {
    {Receiver::PamMessagePromptEchoOff, PamMessagePromptEchoOff},
    {Receiver::PamMessagePromptEchoOn, PamMessagePromptEchoOn},
    {Receiver::PamMessageErrorMessage, PamMessageErrorMessage},
    {Receiver::PamMessageTextInfo, PamMessageTextInfo},
};

IIceDisconnectReason DisconnectReasons::convert(EmbeddedDisconnectReason reason)
{
    const auto found = reasons_.find(reason);
    return found == reasons_.end() ? DisconnectReason0 : found->second;
}

IIcePamMessageStyle ToIIcePamMessageStyle::convert(Receiver::PamMessageStyle style)
{
    const auto found = style_.find(style);
    return found == style_.end() ? PamMessagePromptEchoOff : found->second;
}

} // namespace ZyrTralvic
