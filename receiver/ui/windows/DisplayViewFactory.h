#pragma once

#include "IDisplayViewFactory.h"

namespace Receiver {

// The sessions' view factory of a receiver with windows: each session gets a
// real DisplayView over its model.
// The application installs one instance (IDisplayViewFactory::install) after
// the QApplication exists and before the UI director makes sessions.
// Threads: GUI thread. Ownership: the views it makes have no parent; the session
// window that adopts one deletes it.
class DisplayViewFactory final : public IDisplayViewFactory
{
public:
    ISessionDisplayView* createDisplayView(IReceiverSession& session, const char* name,
                                           DisplayModel* model) override;
};

} // namespace Receiver
