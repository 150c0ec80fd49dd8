#pragma once

namespace Receiver {

class DisplayModel;
class IReceiverSession;
class ISessionDisplayView;

// Makes the display view of each new session, so that the session library
// does not depend on the windows library, which depends on it. The
// application installs the windows library's factory once, before it creates
// any session.
// Threads: GUI thread. The installed factory is not owned and must outlive every
// session made after install.
class IDisplayViewFactory
{
public:
    virtual ~IDisplayViewFactory() = default;

    // The view of session over model, with no parent and the object name
    // name (the session's construction name). A view whose widget a window
    // adopts belongs to that window; the session deletes a view nobody adopted.
    virtual ISessionDisplayView* createDisplayView(IReceiverSession& session, const char* name,
                                                   DisplayModel* model) = 0;

    // Installs factory for the sessions made from now on (null: none).
    static void install(IDisplayViewFactory* factory);
    // The installed factory; throws ZyrUtilities::Exception when none is.
    static IDisplayViewFactory& current();
};

} // namespace Receiver
