#pragma once

#include "HandlerSupport.h"
#include "SettingKeys.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// ParentProcessId: written as given; nothing shows or follows it.
class ParentProcessIdHandler final : public UIDirectorHandlerInt
{
public:
    explicit ParentProcessIdHandler(UIDirector& director);
    void updateDomain(int) override {}
    void updateProperty(int value) override { HandlerSupport::writeSetting(Keys::ParentProcessId, value); }
};

} // namespace Receiver
