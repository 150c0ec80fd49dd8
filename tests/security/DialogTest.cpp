// The timed input dialog and the PAM prompt, driven with QTest under X.
#include "LogonOutcome.h"
#include "PamMessageDialog.h"
#include "PamMessageEvent.h"
#include "PamReceiverSecurityContext.h"
#include "SecurityTestPeers.h"
#include "Sleep.h"
#include "TimedInputDialog.h"
#include "XvfbGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace SecurityTest {
namespace {

using Utilities::TimedInputDialog;
using ::testing::ElementsAre;

// Hands every timed dialog that shows up, once, to handler (GUI thread), for its lifetime.
class DialogDriver
{
public:
    explicit DialogDriver(std::function<void(TimedInputDialog&)> handler) : m_handler(std::move(handler))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(10);
    }

private:
    void poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TimedInputDialog*>(widget);
            if (dialog && dialog->isVisible() && !dialog->property("handled").toBool()) {
                dialog->setProperty("handled", true);
                m_handler(*dialog);
            }
        }
    }

    std::function<void(TimedInputDialog&)> m_handler;
    QTimer m_poll;
};

QString labelOf(TimedInputDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("qt_inputdlg_lbl"))->text();
}

QPushButton* okOf(TimedInputDialog& dialog)
{
    return dialog.findChild<QPushButton*>(QStringLiteral("qt_ok_btn"));
}

TEST(TimedInputDialogTest, builds_its_widgets_and_enables_ok_by_type)
{
    REQUIRE_X_DISPLAY();
    TimedInputDialog dialog(QStringLiteral("Label"), nullptr, "name", true, TimedInputDialog::LineEdit);
    EXPECT_EQ(dialog.objectName(), "name");
    EXPECT_GE(dialog.width(), 400);
    for (const char* name : {"qt_inputdlg_lbl", "qt_inputdlg_le", "qt_inputdlg_sb", "qt_inputdlb_cb",
                             "qt_inputdlg_editcb", "qt_ok_btn"})
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("qt_inputdlg_lbl"))->textFormat(), Qt::PlainText);
    dialog.textChanged(QString());
    EXPECT_TRUE(okOf(dialog)->isEnabled());
    dialog.setType(TimedInputDialog::SpinBox);
    dialog.textChanged(QString());
    EXPECT_FALSE(okOf(dialog)->isEnabled());
}

TEST(TimedInputDialogTest, text_is_returned_when_accepted_and_ok_accepts_an_empty_line)
{
    REQUIRE_X_DISPLAY();
    {
        DialogDriver driver([](TimedInputDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Title");
            QTest::keyClicks(d.lineEdit(), QStringLiteral("typed"));
            QTest::keyClick(d.lineEdit(), Qt::Key_Return);
        });
        bool ok = false;
        EXPECT_EQ(TimedInputDialog::getText("Title", "Label", QLineEdit::Normal, QString(), &ok, nullptr, nullptr,
                                            10000),
                  "typed");
        EXPECT_TRUE(ok);
    }
    {
        DialogDriver driver([](TimedInputDialog& d) { QTest::mouseClick(okOf(d), Qt::LeftButton); });
        bool ok = false;
        const QString text =
            TimedInputDialog::getText("T", "L", QLineEdit::Normal, QString(), &ok, nullptr, nullptr, 10000);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(text.isEmpty());
    }
}

TEST(TimedInputDialogTest, expired_dialogs_are_rejected_and_keep_their_values)
{
    REQUIRE_X_DISPLAY();
    bool ok = true;
    EXPECT_TRUE(TimedInputDialog::getText("T", "L", QLineEdit::Normal, "x", &ok, nullptr, nullptr, 50).isNull());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(TimedInputDialog::getInteger("T", "L", 7, 0, 10, 1, &ok, nullptr, nullptr, 50), 7);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TimedInputDialog::getItem("T", "L", {"a", "b", "c"}, 1, false, &ok, nullptr, nullptr, 50), "b");
}

// The application's default locale, set for one scope.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_saved;
};

// The number is shown, checked and read in the user's notation, so that a German user's "9,5"
// is 9.5 (not refused, nor read as 0).
TEST(TimedInputDialogTest, number_dialog_enables_ok_only_within_its_range_in_the_users_notation)
{
    REQUIRE_X_DISPLAY();
    struct Case
    {
        QLocale locale;
        const char* shown;
        const char* typed;
    };
    for (const Case& c : {Case{QLocale::c(), "1.00", "9.5"},
                          Case{QLocale(QLocale::German, QLocale::Germany), "1,00", "9,5"}}) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const DefaultLocale pinned(c.locale);
        std::string shown;
        bool okAt12 = true;
        bool okAtTyped = false;
        DialogDriver driver([&](TimedInputDialog& d) {
            shown = d.lineEdit()->text().toStdString();
            d.lineEdit()->setText(QStringLiteral("12"));
            okAt12 = okOf(d)->isEnabled();
            d.lineEdit()->setText(QString::fromLatin1(c.typed));
            okAtTyped = okOf(d)->isEnabled();
            QTest::mouseClick(okOf(d), Qt::LeftButton);
        });
        bool ok = false;
        EXPECT_DOUBLE_EQ(
            TimedInputDialog::getDouble("T", "L", 1.0, 0.0, 10.0, 2, &ok, nullptr, nullptr, 10000),
            9.5);
        EXPECT_TRUE(ok);
        EXPECT_EQ(c.shown, shown);
        EXPECT_FALSE(okAt12);
        EXPECT_TRUE(okAtTyped);
    }
}

// Asks one PAM message as its creator does (the UI director): the dialog is made
// on this (worker) thread, moved to the GUI thread and sent one PamMessageEvent;
// m_isDone is polled every 80 ms, then the answer is taken and the object left
// to the GUI thread to delete. False, and response as it was, unless accepted;
// a prompt that has not closed after a minute fails the test.
bool askAsItsCreator(const QString& host, const Receiver::PamMessage& message, std::string& response)
{
    auto* dialog = new Receiver::PamMessageDialog(host, nullptr);
    dialog->moveToThread(QCoreApplication::instance()->thread());
    QCoreApplication::postEvent(dialog, new Receiver::PamMessageEvent(message));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!dialog->m_isDone.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "the prompt \"" << message.message << "\" never closed";
            return false;
        }
        ZyrUtilities::Sleep().msleep(80);
    }
    const bool accepted = dialog->m_isAccepted;
    if (accepted)
        response = dialog->m_response.toUtf8().toStdString();
    dialog->deleteLater();
    return accepted;
}

// Asks one PAM message from a worker thread while the GUI thread runs its loop.
bool askFromWorker(const Receiver::PamMessage& message, std::string& response)
{
    std::atomic<bool> done{false};
    bool accepted = false;
    std::thread worker([&] {
        accepted = askAsItsCreator("sender.example", message, response);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 90000);
    worker.join();
    EXPECT_TRUE(finished);
    return accepted;
}

TEST(PamMessageDialogTest, hidden_prompt_is_answered_from_the_gui_thread)
{
    REQUIRE_X_DISPLAY();
    DialogDriver driver([](TimedInputDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Authenticate to sender.example");
        EXPECT_EQ(labelOf(d), "Password:");
        EXPECT_EQ(d.lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(d.lineEdit(), QStringLiteral("s3cret"));
        QTest::keyClick(d.lineEdit(), Qt::Key_Return);
    });
    Receiver::PamMessage message;
    message.style = Receiver::PamMessagePromptEchoOff;
    message.message = "Password:";
    std::string response;
    EXPECT_TRUE(askFromWorker(message, response));
    EXPECT_EQ(response, "s3cret");
}

// Nobody answers: the prompt closes by itself after the dialog time-out, also
// when the setting holds a negative number (it counts as 0: Qt starts no timer
// for a negative time, and the prompt would stay open for good).
TEST(PamMessageDialogTest, unanswered_prompt_closes_after_the_dialog_time_out)
{
    REQUIRE_X_DISPLAY();
    for (int timeout : {300, -1}) {
        SettingsOverride settings(timeout, false);
        Receiver::PamMessage message;
        message.style = Receiver::PamMessagePromptEchoOn;
        message.message = "login:";
        std::string response = "untouched";
        EXPECT_FALSE(askFromWorker(message, response)) << timeout;
        EXPECT_EQ(response, "untouched") << timeout;
    }
}

// The session's PAM path as the UI director will run it: one prompt per message.
class DialogUser final : public SecurityNS::IPamResponder
{
public:
    void getPamResponse(const Receiver::PamMessage& message, std::string& response) override
    {
        askAsItsCreator("pam.example", message, response);
    }
};

TEST(PamMessageDialogTest, a_pam_logon_over_ssl_is_answered_through_the_prompts_in_order)
{
    REQUIRE_X_DISPLAY();
    DialogUser dialogs;
    LoopbackPeers peers(TestSupport::Transport::Ssl, dialogs);
    auto message = [](Receiver::PamMessageStyle style, const char* text) {
        Receiver::PamMessage m;
        m.style = style;
        m.message = text;
        return m;
    };
    peers.service->pamBatches = {
        {message(Receiver::PamMessagePromptEchoOn, "login:"), message(Receiver::PamMessagePromptEchoOff, "Password:")},
        {message(Receiver::PamMessageErrorMessage, "bad"), message(Receiver::PamMessageTextInfo, "welcome")},
    };
    std::vector<std::string> shown;
    DialogDriver driver([&shown](TimedInputDialog& d) {
        const QString label = labelOf(d);
        shown.push_back(label.toStdString() + (d.lineEdit()->echoMode() == QLineEdit::Password ? " hidden" : ""));
        if (label == "login:")
            QTest::keyClicks(d.lineEdit(), QStringLiteral("alice"));
        else if (label == "Password:")
            QTest::keyClicks(d.lineEdit(), QStringLiteral("pw"));
        QTest::mouseClick(okOf(d), Qt::LeftButton);
    });

    std::atomic<bool> done{false};
    LogonOutcome result;
    std::thread connect([&] {
        SecurityNS::PamReceiverSecurityContext context("pam.example", peers.security);
        result = runLogon(context, peers.receiver);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    connect.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, outcome("proxy"));
    EXPECT_THAT(shown, ElementsAre("login:", "Password: hidden", "bad", "welcome"));
    // The error and information texts were confirmed without an answer: none is sent.
    EXPECT_THAT(peers.service->pamAnswers(), ElementsAre(ElementsAre("alice", "pw"), ElementsAre()));
}

} // namespace
} // namespace SecurityTest
