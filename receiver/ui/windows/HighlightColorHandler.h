#pragma once

#include "SessionWindowSettingHandler.h"

namespace Receiver {

// Session.#.RemoteDisplayWindow.HighlightColor: the Setup Mode tint the view
// stores (opacity, red, green, blue); shown the next time the tint is switched on.
class HighlightColorHandler final
    : public SessionWindowSettingHandler<DisplayViewWindowHandlerString, QString>
{
public:
    explicit HighlightColorHandler(DisplayViewWindow& window);
    void updateUi(QString text) override;
};

} // namespace Receiver
