#pragma once

#include <memory>

namespace Cursors {
class ICursorFactory;
}

namespace Receiver {

class DisplayModel;
class IReceiverSession;
class ISessionDisplayView;

// Makes the display view and the cursor factory of each new session. The
// application installs the windows library's factory once, before it creates
// any session; with none installed sessions get the GUI-less stand-in (tests
// without a QApplication), so the session library never depends on the windows.
// Threads: GUI thread. The installed factory is not owned and must outlive every
// session made after install.
class IDisplayViewFactory
{
public:
    virtual ~IDisplayViewFactory() = default;

    // The cursor factory for the session's display model (null: the model keeps
    // the arrow and has no software-cursor bitmaps).
    virtual std::unique_ptr<Cursors::ICursorFactory> createCursorFactory() = 0;
    // The view of session over model, with no parent. A view whose widget a window
    // adopts belongs to that window; the session deletes a view nobody adopted.
    virtual ISessionDisplayView* createDisplayView(IReceiverSession& session, DisplayModel* model) = 0;

    // Installs factory for the sessions made from now on (null: the stand-in).
    static void install(IDisplayViewFactory* factory);
    // The installed factory, or the stand-in's.
    static IDisplayViewFactory& current();
};

} // namespace Receiver
