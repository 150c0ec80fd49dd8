/*
 * Builds a small window with a title and a status label, and turns the calls made on it into
 * fields and text records that can be read back. Calls on setting widgets end as
 * "operation(argument)" strings in one list, and last searches that list from its newest entry.
 * Status texts come in as events instead, and go both to the label and to a history. A request to
 * close the window is refused and passed to the director.
 */
#include "ControlPanelStandIn.h"

#include "IUiDirector.h"
#include "ReceiverProgramInfo.h"
#include "VrxStatusEvent.h"

#include <QCloseEvent>
#include <QIcon>
#include <QVBoxLayout>

namespace Receiver {

ControlPanelStandIn::ControlPanelStandIn(IUiDirector& director)
    : QWidget(nullptr), m_director(director), m_statusLine(new QLabel(this))
{
    ReceiverProgramInfo* info = ReceiverProgramInfo::Instance();
    setWindowTitle(info->getProductName());
    setWindowIcon(QIcon(*info->getIcon()));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(info->getProductName() + " - " + info->getReceiverVersion(), this);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    // Status texts name hosts that may come from a directory service: never markup.
    m_statusLine->setTextFormat(Qt::PlainText);
    layout->addWidget(m_statusLine);
    setMinimumSize(360, 120);
}

void ControlPanelStandIn::beginConnect(const std::string&)
{
    m_isBusy = true;
}

void ControlPanelStandIn::setupConnectSignals(bool connected, bool returnConnects)
{
    // returnConnects wins over connected: (true, false) stores true, while (true, true) stores
    // false.
    m_connectSignalsConnected = connected && !returnConnects;
}

void ControlPanelStandIn::updateStats(double bandwidth, int updates, int copies, double compression)
{
    m_statsBandwidth = bandwidth;
    m_statsUpdates = updates;
    m_statsCopies = copies;
    // Zero or a negative ratio keeps the last positive one: after 2.5 and then 0, the getter still
    // gives 2.5.
    if (compression > 0)
        m_statsCompression = compression;
}

void ControlPanelStandIn::populateRemoteUSBHosts()
{
    ++m_usbHostsRebuilt;
    // There is no argument for a record overload to format, so the entry is written by hand in the
    // same shape; last then finds it and returns an empty string.
    m_settingCalls << QStringLiteral("populateRemoteUSBHosts()");
}

void ControlPanelStandIn::record(const char* operation, bool value)
{
    record(operation, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void ControlPanelStandIn::record(const char* operation, int value)
{
    record(operation, QString::number(value));
}

// The other two overloads end here, so this line alone fixes the format that last takes apart.
void ControlPanelStandIn::record(const char* operation, const QString& value)
{
    m_settingCalls << QString::fromLatin1(operation) + QLatin1Char('(') + value + QLatin1Char(')');
}

QString ControlPanelStandIn::last(const char* operation) const
{
    // The opening parenthesis is part of the prefix, so a longer operation name that merely starts
    // with this one does not match.
    const QString prefix = QString::fromLatin1(operation) + QLatin1Char('(');
    for (auto it = m_settingCalls.crbegin(); it != m_settingCalls.crend(); ++it) {
        if (!it->startsWith(prefix))
            continue;
        // Cuts off the prefix and the closing parenthesis: "setBoost(true)" has 14 characters and
        // the prefix 9, so 14 - 9 - 1 = 4 characters remain, "true".
        const QString argument = it->mid(prefix.size(), it->size() - prefix.size() - 1);
        // Null is kept for "never called", so an empty argument is returned as an empty string
        // that is not null.
        return argument.isNull() ? QStringLiteral("") : argument;
    }
    return QString();
}

void ControlPanelStandIn::customEvent(QEvent* event)
{
    // The event number is a run-time value, and the cast below is valid only after this check.
    if (event->type() != static_cast<QEvent::Type>(VrxStatusEvent::getEventID()))
        return;
    const QString text = QString::fromUtf8(static_cast<VrxStatusEvent*>(event)->getText().c_str());
    m_statusTexts << text;
    m_statusLine->setText(text);
}

void ControlPanelStandIn::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; what happens next is left to the director's stop.
    event->ignore();
    m_director.stopReceiver();
}

} // namespace Receiver
