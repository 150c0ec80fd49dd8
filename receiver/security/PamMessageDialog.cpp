/*
 * Turns a posted PAM message into a modal timed input prompt, then publishes the answer to the
 * thread that polls for it.
 */
#include "PamMessageDialog.h"

#include "PamMessageEvent.h"
#include "SecretWipe.h"
#include "SecuritySettings.h"
#include "TimedInputDialog.h"

namespace Receiver {

PamMessageDialog::PamMessageDialog(const QString& hostName, QWidget* parent)
    : QObject(nullptr), m_hostName(hostName), m_parent(parent)
{
}

PamMessageDialog::~PamMessageDialog()
{
    // Overwrites the typed answer, which may be a password, before the QString releases its
    // buffer.
    SecurityNS::SecretWipe::zero(m_response);
}

void PamMessageDialog::customEvent(QEvent* event)
{
    if (event->type() != static_cast<QEvent::Type>(PamMessageEvent::getEventID()))
        return;
    // The type check above makes this cast valid; other custom events are ignored.
    const PamMessage message = static_cast<PamMessageEvent*>(event)->m_message;
    const QLineEdit::EchoMode mode =
        message.style == PamMessagePromptEchoOff ? QLineEdit::Password : QLineEdit::Normal;
    const QString title = QStringLiteral("Authenticate to ") + m_hostName;
    const int timeout = SecurityNS::SecuritySettings::dialogTimeoutMs();
    const QString label = QString::fromUtf8(message.message.c_str());
    m_response = Utilities::TimedInputDialog::getText(title, label, mode, QString(), &m_isAccepted, m_parent,
                                                      nullptr, timeout);
    // Must stay the last step: the release store makes the answer and the accepted flag visible to
    // the poller, which may read them as soon as it sees true.
    m_isDone.store(true, std::memory_order_release);
}

} // namespace Receiver
