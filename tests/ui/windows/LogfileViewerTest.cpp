// The log file viewer: one window, the file as plain text whatever it holds, a
// missing file or one that is no regular file leaving the text as it was,
// re-reading on reload, shown only while dialogs are allowed, and closing only
// hiding it.
#include "Globals.h"
#include "LogfileViewer.h"
#include "PipeUnblocker.h"
#include "TempDir.h"
#include "XvfbGuard.h"

#include <QSignalSpy>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {

using Receiver::Globals;
using Receiver::LogfileViewer;

class Viewer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::haveXDisplay())
            GTEST_SKIP() << "no X display";
        m_savedDialogs = Globals::isShowGuiDialogs;
    }
    void TearDown() override
    {
        LogfileViewer::Instance()->hide();
        Globals::isShowGuiDialogs = m_savedDialogs;
    }

    // What the window shows.
    static QString shown(const LogfileViewer& viewer)
    {
        const auto* edit = viewer.findChild<QTextEdit*>();
        return edit ? edit->toPlainText() : QString();
    }

    TestSupport::TempDir m_dir;
    bool m_savedDialogs = true;
};

TEST_F(Viewer, shows_the_file_as_plain_text_and_reads_it_again_on_reload)
{
    LogfileViewer& viewer = *LogfileViewer::Instance();
    EXPECT_EQ(&viewer, LogfileViewer::Instance());
    EXPECT_GE(viewer.minimumSize().width(), 600);
    const std::string path = m_dir.write("lumo.log", "INFO  - <b>not bold</b> &lt;\n");
    viewer.slotSetLogfilePath(QString::fromStdString(path));
    EXPECT_EQ(viewer.windowTitle().toStdString(), "Ostrel Lumo log file: " + path);
    EXPECT_EQ(shown(viewer), "INFO  - <b>not bold</b> &lt;\n");

    std::ofstream(path, std::ios::app) << "WARN  - a later line\n";
    EXPECT_EQ(shown(viewer), "INFO  - <b>not bold</b> &lt;\n") << "not refreshed by itself";
    viewer.slotReloadLogfile();
    EXPECT_EQ(shown(viewer), "INFO  - <b>not bold</b> &lt;\nWARN  - a later line\n");

    const std::string missing = m_dir.file("gone.log");
    viewer.slotSetLogfilePath(QString::fromStdString(missing));
    EXPECT_EQ(viewer.windowTitle().toStdString(), "Ostrel Lumo log file: " + missing);
    EXPECT_EQ(shown(viewer), "INFO  - <b>not bold</b> &lt;\nWARN  - a later line\n") << "the last file stays";
}

// A path that names no regular file (typed in the Logging tab or read from
// Log.Filename) is never read: the open of a pipe would wait for a writer and a
// device might never end, either holding the GUI thread for good. The window
// is named after the path and keeps the last file's text; a reload of such a
// path reads nothing either.
TEST_F(Viewer, reads_only_a_regular_file_and_keeps_its_text_for_a_pipe_or_a_device)
{
    LogfileViewer& viewer = *LogfileViewer::Instance();
    const std::string log = m_dir.write("lumo.log", "INFO  - the last log\n");
    viewer.slotSetLogfilePath(QString::fromStdString(log));
    const std::string pipe = m_dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    for (const std::string& other : {pipe, std::string("/dev/null"), m_dir.path()}) {
        SCOPED_TRACE(other);
        TestSupport::PipeUnblocker unblocker(pipe);
        viewer.slotSetLogfilePath(QString::fromStdString(other));
        viewer.slotReloadLogfile();
        EXPECT_FALSE(unblocker.hadToUnblock()) << "the GUI thread waited for a writer";
        EXPECT_EQ(viewer.windowTitle().toStdString(), "Ostrel Lumo log file: " + other);
        EXPECT_EQ(shown(viewer), "INFO  - the last log\n");
    }
}

TEST_F(Viewer, shows_only_while_dialogs_are_allowed_and_closing_hides_it)
{
    LogfileViewer& viewer = *LogfileViewer::Instance();
    Globals::isShowGuiDialogs = false;
    viewer.slotShowLogfileViewer();
    EXPECT_FALSE(viewer.isVisible());
    Globals::isShowGuiDialogs = true;
    viewer.slotShowLogfileViewer();
    EXPECT_TRUE(viewer.isVisible());
    QSignalSpy closed(&viewer, &LogfileViewer::signalViewerClosed);
    viewer.close();
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(LogfileViewer::Instance(), &viewer) << "hidden, not destroyed";
}

} // namespace
