#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// MaxImageUpdateRequests: every connected session's limit of outstanding image
// update requests. No widget shows it. A value below 1 is logged and replaced by
// the default (written back with notification).
class MaxImageUpdateRequestsHandler final : public UIDirectorHandlerInt
{
public:
    explicit MaxImageUpdateRequestsHandler(UIDirector& director);
    void updateUi(int) override {}
    void enableUi(bool) override {}
    void updateDomain(int count) override;
    void updateProperty(int count) override;
    // count when above 0; otherwise the default, after two ERROR lines, written
    // into the setting and applied.
    int validatePropertyValue(int count);
};

} // namespace Receiver
