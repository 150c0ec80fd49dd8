#pragma once

#include "ChildProcess.h"
#include "PumpUntil.h"
#include "TempDir.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ClipboardTest {

const char* const Xclip = "/usr/bin/xclip";

// The local user at the X display, through xclip.
class LocalUser
{
public:
    // Copies text to a selection ("clipboard" or "primary"); xclip keeps it
    // in the background until someone else takes the selection.
    void copy(const std::string& text, const char* selection = "clipboard")
    {
        const std::string file = m_dir.write("copied", text);
        const std::string command =
            std::string(Xclip) + " -selection " + selection + " -i " + file + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // What a paste from a selection gives. The receiver answers it on this thread,
    // so its events are handled while xclip waits.
    std::string paste(const char* selection = "clipboard")
    {
        TestSupport::ChildProcess xclip(Xclip, {"-selection", selection, "-o"}, {}, m_dir.path());
        xclip.waitFor([] {
            QCoreApplication::processEvents();
            return false;
        });
        xclip.waitExit();
        m_lastPaste = "\"" + xclip.out() + "\", xclip's errors: \"" + xclip.err() + "\"";
        return xclip.out();
    }

    // The last paste and what xclip said of it, for a failure's message.
    const std::string& lastPaste() const { return m_lastPaste; }

    // Pastes until the selection holds text (the receiver sets it asynchronously).
    bool waitForPaste(const std::string& text, const char* selection = "clipboard")
    {
        return pumpUntil([&] { return paste(selection) == text; }, std::chrono::seconds(20));
    }

private:
    TestSupport::TempDir m_dir;
    std::string m_lastPaste;
};

// An Xvfb of the program's own (see ClipboardX11Main.cpp) and xclip.
inline bool haveOwnDisplay()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && access(Xclip, X_OK) == 0;
}

} // namespace ClipboardTest

#define REQUIRE_OWN_DISPLAY()                                                                              \
    do {                                                                                                   \
        if (!ClipboardTest::haveOwnDisplay())                                                              \
            GTEST_SKIP() << "no Xvfb of its own or no xclip";                                              \
    } while (0)
