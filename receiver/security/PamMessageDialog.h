#pragma once

#include <IReceiverIntf.h>

#include <QObject>
#include <QString>

#include <atomic>
#include <string>

class QWidget;

namespace Receiver {

// Shows one PAM message of a sender as a timed prompt on the GUI thread and keeps
// the answer for the thread that waits for it. Every style shows an input line;
// style 0 hides what is typed. The prompt closes itself after Network.Timeout.Dialog
// milliseconds.
//
// Use: the waiting thread makes it, moves it to the GUI thread and posts one
// PamMessageEvent to it; customEvent (GUI thread) shows the prompt and finally sets
// the done flag (release); the waiting thread reads m_isAccepted and m_response
// only after it has seen the flag (acquire), and then releases the object with
// deleteLater(). ask() does all of this.
class PamMessageDialog : public QObject
{
public:
    PamMessageDialog(const QString& hostName, QWidget* parent);
    ~PamMessageDialog() override;

    bool isDone() const { return m_isDone.load(std::memory_order_acquire); }

    // Puts message to the user and waits (polling every 80 ms) until the prompt
    // closes. Any thread; on the GUI thread the prompt runs directly. Returns true
    // and the answer in UTF-8 when the prompt was accepted; false and response
    // unchanged otherwise. parent may be null (a top-level prompt).
    static bool ask(const QString& hostName, QWidget* parent, const PamMessage& message, std::string& response);

    bool m_isAccepted = false;
    QString m_response;

protected:
    void customEvent(QEvent* event) override;

private:
    std::atomic<bool> m_isDone{false};
    QString m_hostName;
    QWidget* m_parent;
};

} // namespace Receiver
