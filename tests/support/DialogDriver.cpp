/*
 * Turns timer ticks into simulated clicks and keystrokes on open dialogs, and keeps a list of what
 * was shown. A tick handles no more than the first match among the visible top-level widgets, so
 * stacked dialogs are taken on successive ticks. What is handled is recorded and passed to the
 * observer before a button is clicked, so the observer runs while the dialog is still open.
 */
#include "DialogDriver.h"

#include "Error.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace TestSupport {

namespace {

// Finds the id by comparing the shown text with the messages of ids 0 to 63; if two ids share a
// text, the lower one wins. Empty messages are skipped, so a box without text gives -1 instead of
// the first id that has none.
int catalogueNumber(const QString& text)
{
    for (int id = 0; id < 64; ++id) {
        const QString message = Receiver::Error::getErrorString(static_cast<Receiver::Error::ErrorId>(id));
        if (!message.isEmpty() && message == text)
            return id;
    }
    return -1;
}

} // namespace

DialogDriver::DialogDriver(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &DialogDriver::poll);
    m_timer->start(50);
}

std::vector<int> DialogDriver::messages() const
{
    std::vector<int> ids;
    for (const Seen& seen : m_seen) {
        if (seen.isMessage)
            ids.push_back(seen.messageId);
    }
    return ids;
}

int DialogDriver::credentialDialogs() const
{
    int count = 0;
    for (const Seen& seen : m_seen)
        count += seen.isMessage ? 0 : 1;
    return count;
}

void DialogDriver::poll()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (qobject_cast<QMessageBox*>(widget)) {
            closeMessage(widget);
            // The click may have destroyed widgets that the list still points to, so the loop must
            // not go on.
            return;
        }
        if (qobject_cast<QDialog*>(widget) && widget->objectName() == QLatin1String("UserDomainPasswordDialog")) {
            answerCredentials(widget);
            return;
        }
    }
}

void DialogDriver::answerCredentials(QWidget* dialog)
{
    auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("editUserName"));
    auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("editPassword"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("buttonOk"));
    auto* no = dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"));
    // Nothing is recorded or taken from the queue here, so the next tick tries the same dialog
    // again.
    if (!user || !password || !ok || !no)
        return;
    // A dialog nobody expected is cancelled, as a user would who has no answer.
    const Answer answer = m_answers.empty() ? cancel() : m_answers.front();
    if (!m_answers.empty())
        m_answers.pop_front();

    Seen seen;
    seen.title = dialog->windowTitle();
    seen.userFieldEnabled = user->isEnabled();
    // Read before any typing, so the record holds the text the dialog came up with.
    seen.userFieldText = user->text();
    record(seen);

    if (answer.cancel) {
        QTest::mouseClick(no, Qt::LeftButton);
        return;
    }
    if (user->isEnabled()) {
        // Typed keys are inserted into existing text, so a prefilled name has to go first.
        user->clear();
        QTest::keyClicks(user, answer.userEntry);
    }
    QTest::keyClicks(password, answer.password);
    QTest::mouseClick(ok, Qt::LeftButton);
}

void DialogDriver::closeMessage(QWidget* widget)
{
    // The cast relies on poll having checked the type with qobject_cast.
    auto* box = static_cast<QMessageBox*>(widget);
    Seen seen;
    seen.isMessage = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.messageId = catalogueNumber(seen.text);
    record(seen);
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        box->close();
}

void DialogDriver::record(const Seen& seen)
{
    m_seen.push_back(seen);
    if (m_observer)
        m_observer(seen);
}

} // namespace TestSupport
