/*
 * Supplies the window picker for this platform by building the X11 widget; the list of views is
 * moved into it, not copied again.
 */
#include "ReceiverUiFactory.h"

#include "X11WindowSelectWidget.h"

namespace Receiver {

WindowSelectWidget* ReceiverUiFactory::createWindowSelectWidget(IUiDirector* director,
                                                                std::vector<DisplayView*> views, QWidget* parent,
                                                                const char* name)
{
    return new X11WindowSelectWidget(director, std::move(views), parent, name);
}

} // namespace Receiver
