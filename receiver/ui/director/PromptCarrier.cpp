/*
 * Runs a prompt on the GUI thread for a worker that waits. handOverPrompt moves the carrier over,
 * posts its event and polls the shared state; customEvent shows the prompt and sets done. The
 * carrier deletes itself even when the worker has left.
 */
#include "PromptCarrier.h"

#include "Sleep.h"

#include <QCoreApplication>
#include <QThread>

namespace Receiver {

void PromptCarrier::customEvent(QEvent* event)
{
    if (event->type() != m_eventType)
        return;
    if (!m_state->isAbandoned())
        showPrompt();
    m_state->done.store(true, std::memory_order_release);
    deleteLater();
}

bool handOverPrompt(QObject* carrier, QEvent* event, PromptState& state)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown()) {
        delete event;
        delete carrier;
        return false;
    }
    carrier->moveToThread(app->thread());
    QCoreApplication::postEvent(carrier, event);
    while (!state.done.load(std::memory_order_acquire)) {
        if (*state.abandoned || QCoreApplication::closingDown())
            return false;
        if (QThread::currentThread()->isInterruptionRequested()) {
            state.askerLeft = true;
            return false;
        }
        ZyrUtilities::Sleep().msleep(80);
    }
    // A prompt skipped as abandoned also sets done, so done alone doesn't prove an answer.
    return !*state.abandoned;
}

} // namespace Receiver
