#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// AuthenticatorId: every session's authenticator plug-in for its next connect. A
// value from the handler itself is written without notification, so it reaches
// no session; a value written anywhere else reaches every session.
class AuthenticatorIdHandler final : public UIDirectorHandlerString
{
public:
    explicit AuthenticatorIdHandler(UIDirector& director);
    void enableUi(bool) override {}
    void updateDomain(QString id) override;
    void updateProperty(QString id) override { HandlerSupport::writeSetting(Keys::AuthenticatorId, id, true); }
};

} // namespace Receiver
