#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

class QTimer;
class QWidget;

namespace TestSupport {

// Answers the receiver's dialogs as a user would. Every 50 ms it looks at the
// visible top-level widgets: a credentials dialog (the "UserDomainPasswordDialog"
// form) gets the next queued answer, typed in and clicked with QTest; a message
// box is recorded with its catalogue number and closed with its OK button. A
// credentials dialog with no answer queued is cancelled.
// GUI thread only; the driver runs in the nested loops of modal dialogs too.
class DialogDriver final : public QObject
{
public:
    struct Answer
    {
        bool cancel = false;
        QString userEntry; // typed into the user-name field when it is enabled
        QString password;
    };
    struct Seen
    {
        bool isMessage = false;
        QString title;
        // Credentials dialogs: the user-name field as shown.
        bool userFieldEnabled = true;
        QString userFieldText;
        // Message boxes: the catalogue number (-1 for a text the catalogue lacks) and the text.
        int messageId = -1;
        QString text;
    };

    static Answer login(const QString& userEntry, const QString& password) { return {false, userEntry, password}; }
    static Answer cancel() { return {true, QString(), QString()}; }

    explicit DialogDriver(QObject* parent = nullptr);

    void queue(const Answer& answer) { m_answers.push_back(answer); }
    const std::vector<Seen>& seen() const { return m_seen; }
    // The catalogue numbers of the message boxes closed so far, in order.
    std::vector<int> messages() const;
    int credentialDialogs() const;
    // Called with each dialog or message box as it is handled.
    void setObserver(std::function<void(const Seen&)> observer) { m_observer = std::move(observer); }

private:
    void poll();
    void answerCredentials(QWidget* dialog);
    void closeMessage(QWidget* box);
    void record(const Seen& seen);

    QTimer* m_timer;
    std::deque<Answer> m_answers;
    std::vector<Seen> m_seen;
    std::function<void(const Seen&)> m_observer;
};

} // namespace TestSupport
