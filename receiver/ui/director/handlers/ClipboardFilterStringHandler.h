#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// Clipboard.FilterString: the format filter of every clipboard channel (as UTF-8).
// No widget shows it.
class ClipboardFilterStringHandler final : public UIDirectorHandlerString
{
public:
    explicit ClipboardFilterStringHandler(UIDirector& director);
    void updateDomain(QString filter) override;
};

} // namespace Receiver
