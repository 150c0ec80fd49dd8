#pragma once

#include "DisplayViewFactory.h"
#include "IReceiverApplication.h"
#include "LogCapture.h"
#include "PanelWidgets.h"
#include "TestSender.h"
#include "UIDirector.h"
#include "VrxMainUI.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DirectorTest {

// A sender with one account: user "someone", password "secret-pw", any domain.
TestPeer::SenderScript accountScript();

// Runs the GUI loop until cond holds or timeout passes; the last value of cond.
bool pumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The receiver's setting of key (without the "Tralvic." prefix); it must exist.
ZyrUtilities::QProperty& setting(const std::string& key);

// Delivers what is posted so far (the settings' change notifications among it).
void deliverPosted();

// Whether the control panel shows its busy animation (the label that plays it).
bool busyShown(const Receiver::VrxMainUI& panel);
// The top-level widget of type W, while one exists (GUI thread).
template <class W> W* topLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<W*>(widget))
            return typed;
    return nullptr;
}

// The number of widget drivers made so far, of every type (each marks with its own).
int& driverCount();

// Hands every visible top-level widget of type W to handler once (GUI thread),
// for its lifetime; counts them.
template <class W>
class WidgetDriver
{
public:
    explicit WidgetDriver(std::function<void(W&)> handler)
        : m_handler(std::move(handler)), m_mark(QByteArray("driven") + QByteArray::number(++driverCount()))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(10);
    }
    int seen() const { return m_seen; }
    // Hands widget over once more the next time it is visible.
    void handAgain(W& widget) { widget.setProperty(m_mark.constData(), false); }

private:
    void poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            W* typed = qobject_cast<W*>(widget);
            if (typed && typed->isVisible() && !typed->property(m_mark.constData()).toBool()) {
                typed->setProperty(m_mark.constData(), true);
                ++m_seen;
                m_handler(*typed);
            }
        }
    }


    std::function<void(W&)> m_handler;
    QByteArray m_mark; // the property that marks a widget this driver has had
    QTimer m_poll;
    int m_seen = 0;
};

// Switches message dialogs on for its lifetime and closes every box of the
// message catalogue once it is shown, keeping the message numbers in the order
// the boxes were shown (-1 for a text the catalogue does not hold). Boxes of
// other texts (the disconnect question, ...) are left to the test. GUI thread.
class CatalogueBoxes final : public QObject
{
public:
    CatalogueBoxes();
    ~CatalogueBoxes() override;
    CatalogueBoxes(const CatalogueBoxes&) = delete;
    CatalogueBoxes& operator=(const CatalogueBoxes&) = delete;

    const std::vector<int>& ids() const { return m_ids; }
    // Runs the GUI loop for a while, so that messages posted so far show.
    void settle() const;

protected:
    // Takes each catalogue box's number as the box shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_savedDialogs;
    std::vector<int> m_ids;
    WidgetDriver<QMessageBox> m_closer;
};

// The application as the director sees it; counts stop requests.
struct RecordingApplication final : Receiver::IReceiverApplication
{
    int main(int&, char**, Ice::InitializationData&) override { return 0; }
    int run(int, char**) override { return 0; }
    Receiver::IUiDirector* getDirector() override { return nullptr; }
    void stop() override { ++stops; }
    void exit() override {}
    int stops = 0;
};

// A director over real sessions in a chosen run mode, with the process-wide
// flags and the settings it changes put back afterwards, and the log captured
// (the control panel's logging manager writes to the capture's file). Its
// sessions get real display views (the windows' view factory, installed as the
// application does), which their session windows host. Its control panel is the
// real one, its setting widgets and its status texts watched.
class DirectorFixture : public ::testing::Test
{
public:
    enum class Mode { Plain, Directory, Embedded };

protected:
    DirectorFixture();
    ~DirectorFixture() override;

    // Makes the director with count sessions in mode.
    Receiver::UIDirector& makeDirector(int count, Mode mode = Mode::Directory);
    void destroyDirector();
    // Writes a setting (without the "Tralvic." prefix), made first if needed.
    void set(const std::string& key, const std::string& value);
    // A started sender, and its "127.0.0.1:port" text.
    TestPeer::TestSender& startSender(const TestPeer::SenderScript& script = TestPeer::SenderScript());
    static std::string hostOf(TestPeer::TestSender& sender);
    // Connects each of the director's sessions to a sender of its own (one that
    // handles a connection's calls in order) and waits until each session has
    // its keyboard and mouse channel; the senders in the sessions' order.
    std::vector<TestPeer::TestSender*> connectEach(Receiver::UIDirector& director);
    // The status texts the control panel got so far.
    std::vector<std::string> statusTexts() const;
    // The control panel, and its setting widgets as they change from the
    // director's making on.
    Receiver::VrxMainUI& controlPanel() const { return *m_director->controlPanel(); }
    PanelWidgets& panelWidgets() { return *m_panelWidgets; }

    TestSupport::LogCapture m_log{5};
    Receiver::DisplayViewFactory m_views;
    RecordingApplication m_application;
    std::unique_ptr<Receiver::UIDirector> m_director;
    std::unique_ptr<PanelWidgets> m_panelWidgets;
    std::unique_ptr<StatusRecorder> m_statusTexts;
    std::vector<std::unique_ptr<TestPeer::TestSender>> m_senders;

private:
    bool m_savedFlags[4];
    std::map<std::string, std::string> m_savedSettings; // every setting as the test found it
};

// Whether the recorded texts hold text.
inline bool has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace DirectorTest
