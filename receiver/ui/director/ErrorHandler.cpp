/*
 * Carries a message from the calling thread to the GUI thread and shows it there. An asynchronous
 * message is posted as an event to a shared handler; a synchronous one goes through a short-lived
 * object on the caller's stack that waits until it has been handled. Both paths meet in
 * displayMessage, which builds the box. The shared objects are made on first use under one lock
 * and deleted when the application object is destroyed.
 */
#include "ErrorHandler.h"

#include "CustomEventInvoker.h"
#include "ReceiverProgramInfo.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <mutex>

namespace Receiver {

namespace {

// The objects the catalogue makes on first use. They belong to the GUI thread and
// are released by the application's destructor (a widget must not outlive it).
struct CatalogueObjects
{
    // Guards the pointers and the flag below, since the first message may come from several
    // threads at once.
    std::mutex lock;
    // A QPointer turns null when its object is deleted, so the next use after a release makes a
    // new one.
    QPointer<ErrorHandler> asyncHandler;
    QPointer<ErrorHandler> syncHandler;
    QPointer<QWidget> iconCarrier;
    bool releaseRegistered = false;
};

CatalogueObjects& objects()
{
    static CatalogueObjects made;
    return made;
}

void releaseObjects()
{
    CatalogueObjects& o = objects();
    std::lock_guard<std::mutex> guard(o.lock);
    delete o.iconCarrier;
    delete o.syncHandler;
    delete o.asyncHandler;
    // Lets a later application object in the same process register the release again.
    o.releaseRegistered = false;
}

// Call with the lock held.
void registerRelease(CatalogueObjects& o)
{
    if (!o.releaseRegistered) {
        // Qt calls the routine from the application's destructor; the flag keeps it from being
        // registered twice.
        qAddPostRoutine(releaseObjects);
        o.releaseRegistered = true;
    }
}

ErrorHandler* makeHandler(QPointer<ErrorHandler>& slot)
{
    CatalogueObjects& o = objects();
    std::lock_guard<std::mutex> guard(o.lock);
    if (!slot) {
        auto* handler = new ErrorHandler();
        // An object receives posted events on the thread it belongs to, and here it may have been
        // created on a worker. This needs an existing application object.
        handler->moveToThread(QCoreApplication::instance()->thread());
        slot = handler;
        registerRelease(o);
    }
    return slot;
}

// The hidden, parentless owner of boxes shown without a parent. GUI thread.
QWidget* iconCarrier()
{
    CatalogueObjects& o = objects();
    std::lock_guard<std::mutex> guard(o.lock);
    if (!o.iconCarrier) {
        o.iconCarrier = new QWidget();
        registerRelease(o);
    }
    return o.iconCarrier;
}

} // namespace

ErrorHandler* ErrorHandler::instance()
{
    return makeHandler(objects().asyncHandler);
}

void ErrorHandler::displayMessage(Error::ErrorId id, QWidget* parent)
{
    ReceiverProgramInfo* info = ReceiverProgramInfo::Instance();
    QWidget* owner = parent;
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
    if (!owner) {
        owner = iconCarrier();
        owner->setWindowIcon(QIcon(*info->getIcon()));
        flags |= Qt::WindowStaysOnTopHint;
    }
    auto* box = new QMessageBox(QMessageBox::Information, info->getProductName(), QString(), QMessageBox::Ok, owner,
                                flags);
    // Closing the box frees it, so it must not be used after exec or show.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::RichText);
    Error::setupMessageBox(box, id);
    box->adjustSize();
    // exec runs its own event loop until the box is closed, so other events are still handled
    // meanwhile.
    if (box->isModal())
        box->exec();
    else
        box->show();
}

void ErrorHandler::displaySyncMessage(Error::ErrorId id, QWidget* parent)
{
    // Lives on this stack frame, so wait must return before the function ends.
    SynchronousMessageHandler handler(id, parent);
    handler.wait();
}

void ErrorHandler::displayAsyncMessage(Error::ErrorId id, QWidget* parent)
{
    // Qt takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(this, new ErrorEvent(id, parent));
}

void ErrorHandler::customEvent(QEvent* event)
{
    if (event->type() != static_cast<QEvent::Type>(ErrorEvent::getEventID()))
        return;
    const auto* message = static_cast<const ErrorEvent*>(event);
    displayMessage(message->getErrorId(), message->getParent());
}

ErrorHandler::SynchronousMessageHandler::SynchronousMessageHandler(Error::ErrorId id, QWidget* parent)
    : m_id(id), m_parent(parent)
{
    ZyrUtilities::CustomEventInvoker::invoke(this, new ErrorEvent(id, parent));
}

void ErrorHandler::SynchronousMessageHandler::customEvent_()
{
    // Calls displayMessage directly rather than posting again, so a modal box has been closed by
    // the time this returns.
    makeHandler(objects().syncHandler)->displayMessage(m_id, m_parent);
}

} // namespace Receiver
