#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// Experience.IsMutable: the panel's Experience group, enabled only while some
// session uses a lossy codec.
class ExperienceIsMutableHandler final : public UIDirectorHandlerBool
{
public:
    explicit ExperienceIsMutableHandler(UIDirector& director);
    void enableUi(bool on) override;
    // True as soon as one session's codec is not lossless (a session that is not
    // connected counts as lossy); false with no session.
    virtual bool isAnySessionLossy() const;
};

} // namespace Receiver
