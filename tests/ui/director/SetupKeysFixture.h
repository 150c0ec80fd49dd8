#pragma once

#include "DirectorFixture.h"

#include "DisplayView.h"
#include "DisplayViewWindow.h"
#include "IReceiverSession.h"
#include "XvfbGuard.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <vector>

namespace DirectorTest {

// A director in plain mode over a number of sessions in real session windows,
// which connect to one loopback test sender on demand; for the Setup Mode key
// tests. GUI thread.
class SetupKeys : public DirectorFixture
{
protected:
    void SetUp() override { REQUIRE_X_DISPLAY(); }

    // A director of count sessions (none connected) in plain mode.
    Receiver::UIDirector& make(int count)
    {
        Receiver::UIDirector& director = makeDirector(count, Mode::Plain);
        sessions = director.getSessions();
        for (Receiver::IReceiverSession* session : sessions)
            windows.push_back(director.getDisplayViewWindow(session->getId()));
        return director;
    }
    // Session numbers start at 0 in a test program of its own (as ctest runs
    // each test); the number keys need them from 0.
    bool numberedFromZero() const { return sessions.front()->getId() == 0; }
    void connect(int i)
    {
        if (!sender)
            sender = &startSender();
        m_director->connectToSender(*sessions[i], hostOf(*sender));
        ASSERT_TRUE(pumpUntil([&] { return sessions[i]->isConnected() && windows[i]->isVisible(); }));
    }
    // Gives window i the keyboard focus as Qt sees it, as a click into its view
    // would (the X server's focus is left alone).
    void focus(int i)
    {
        QApplication::setActiveWindow(windows[i]);
        windows[i]->getDisplayView()->setFocus();
        ASSERT_TRUE(windows[i]->hasFocus());
    }

    TestPeer::TestSender* sender = nullptr;
    std::vector<Receiver::IReceiverSession*> sessions;
    std::vector<Receiver::DisplayViewWindow*> windows;
};

} // namespace DirectorTest
