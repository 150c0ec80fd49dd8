#pragma once

#include <IReceiverIntf.h>

#include <QObject>
#include <QString>

#include <atomic>

class QWidget;

namespace Receiver {

// Shows one PAM message of a sender as a timed prompt on the GUI thread and keeps
// the answer for the thread that waits for it. Every style shows an input line;
// style 0 hides what is typed. The prompt closes itself after Network.Timeout.Dialog
// milliseconds.
//
// Use: the waiting thread (the creator) makes it, moves it to the GUI thread and
// posts one PamMessageEvent to it; customEvent (GUI thread) shows the prompt and
// finally sets m_isDone (release); the creator polls m_isDone every 80 ms, reads
// m_isAccepted and m_response only after it has seen it set (acquire), and then
// releases the object with deleteLater() (it belongs to the GUI thread).
class PamMessageDialog : public QObject
{
public:
    PamMessageDialog(const QString& hostName, QWidget* parent);
    ~PamMessageDialog() override;

    bool m_isAccepted = false;
    QString m_response;
    std::atomic<bool> m_isDone{false};

protected:
    void customEvent(QEvent* event) override;

private:
    QString m_hostName;
    QWidget* m_parent;
};

} // namespace Receiver
