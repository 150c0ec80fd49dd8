#include "PamMessageDialog.h"

#include "PamMessageEvent.h"
#include "SecretWipe.h"
#include "SecuritySettings.h"
#include "Sleep.h"
#include "TimedInputDialog.h"

#include <QCoreApplication>
#include <QThread>

namespace Receiver {

PamMessageDialog::PamMessageDialog(const QString& hostName, QWidget* parent)
    : QObject(nullptr), m_hostName(hostName), m_parent(parent)
{
}

PamMessageDialog::~PamMessageDialog()
{
    SecurityNS::SecretWipe::zero(m_response);
}

void PamMessageDialog::customEvent(QEvent* event)
{
    if (event->type() != static_cast<QEvent::Type>(PamMessageEvent::getEventID()))
        return;
    const PamMessage message = static_cast<PamMessageEvent*>(event)->m_message;
    const QLineEdit::EchoMode mode =
        message.style == PamMessagePromptEchoOff ? QLineEdit::Password : QLineEdit::Normal;
    const QString title = QStringLiteral("Authenticate to ") + m_hostName;
    const int timeout = SecurityNS::SecuritySettings::dialogTimeoutMs();
    const QString label = QString::fromUtf8(message.message.c_str());
    m_response = Utilities::TimedInputDialog::getText(title, label, mode, QString(), &m_isAccepted, m_parent,
                                                      nullptr, timeout);
    m_isDone.store(true, std::memory_order_release);
}

bool PamMessageDialog::ask(const QString& hostName, QWidget* parent, const PamMessage& message,
                           std::string& response)
{
    auto* dialog = new PamMessageDialog(hostName, parent);
    QCoreApplication* app = QCoreApplication::instance();
    const bool onGuiThread = !app || QThread::currentThread() == app->thread();
    if (onGuiThread) {
        PamMessageEvent event(message);
        dialog->customEvent(&event);
    } else {
        dialog->moveToThread(app->thread());
        QCoreApplication::postEvent(dialog, new PamMessageEvent(message));
        while (!dialog->isDone())
            ZyrUtilities::Sleep().msleep(80);
    }
    const bool accepted = dialog->m_isAccepted;
    if (accepted)
        response = dialog->m_response.toUtf8().toStdString();
    SecurityNS::SecretWipe::zero(dialog->m_response);
    // The object belongs to the GUI thread now: only that thread may delete it.
    if (onGuiThread)
        delete dialog;
    else
        dialog->deleteLater();
    return accepted;
}

} // namespace Receiver
