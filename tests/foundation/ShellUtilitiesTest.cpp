// Program information, activatable objects, system and X11 utilities, X start-up
// parameters, the file viewers and the text viewer.

#include "ActiveObj.h"
#include "FileViewer.h"
#include "FileViewerException.h"
#include "HelpViewer.h"
#include "NamedDisplay.h"
#include "PipeUnblocker.h"
#include "ReceiverProgramInfo.h"
#include "Singleton.h"
#include "SystemSoftwareInfo.h"
#include "TempDir.h"
#include "TextViewer.h"
#include "XvfbGuard.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>
#include <thread>

// Xlib last.
#include "X11Utilities.h"
#include "XParams.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace TestSupport;

namespace {

// Instance hands back one shared object, so both calls give the same address. The sender version
// is answered with the same string as the receiver version.
TEST(ProgramInfo, names_the_receiver_and_its_versions)
{
    Receiver::ReceiverProgramInfo* info = Receiver::ReceiverProgramInfo::Instance();
    EXPECT_EQ(info, Receiver::ReceiverProgramInfo::Instance());
    EXPECT_EQ(info->getProductName(), "Ostrel Lumo Receiver");
    EXPECT_EQ(info->getReceiverVersion(), "Version 5.4.5");
    EXPECT_EQ(info->getSenderVersion(), info->getReceiverVersion());
    EXPECT_EQ(info->getBornOnDate(), "2010.0415");
    // The pattern takes a date as the compiler's __DATE__ writes it, with the day padded by a
    // space: "Apr  5 2010" passes because [ 1-3] takes the pad and \d the 5. exactMatch refuses
    // anything before or after it.
    EXPECT_TRUE(QRegExp("[A-Z][a-z]{2} [ 1-3]\\d \\d{4}").exactMatch(info->getDateCode())) << info->getDateCode().toStdString();
}

// Counts its hooks.
struct CountingObj final : ZyrUtilities::ActiveObj
{
    int activated = 0;
    int deactivated = 0;
    void doActivate() override { ++activated; }
    void doDeactivate() override { ++deactivated; }
};

// The object starts inactive, so the first deactivate reaches no hook. Of the five calls only the
// second (activate) and the fourth (deactivate) change the state, which gives one call of each
// hook.
TEST(ActiveObj, changes_state_only_on_a_real_change)
{
    CountingObj object;
    object.deactivate();
    object.activate();
    object.activate();
    EXPECT_TRUE(object.isActive());
    object.deactivate();
    object.deactivate();
    EXPECT_FALSE(object.isActive());
    EXPECT_EQ(object.activated, 1);
    EXPECT_EQ(object.deactivated, 1);
    // The object lives on the stack, so a removeRef that deleted at zero would free memory that
    // was never on the heap.
    object.addRef();
    object.removeRef();
    EXPECT_EQ(object.refCount(), 0); // zero destroys nothing
}

TEST(SystemSoftwareInfo, linux_answers_its_host_name)
{
    ZyrUtilities::LinuxSystemSoftwareInfo info;
    EXPECT_TRUE(info.isLinux());
    EXPECT_FALSE(info.isWindowsXP());
    EXPECT_FALSE(info.isFusEnabledOnXP());
    EXPECT_EQ(info.getOSVersionString(), "unknown");
    std::string name;
    info.getHostName(name);
    char expected[256] = {};
    // Passing one byte less than the zero-filled buffer keeps its last byte zero, so the name is
    // terminated even if gethostname has to cut it short.
    gethostname(expected, sizeof expected - 1);
    EXPECT_EQ(name, expected);
}

TEST(X11Utilities, tells_local_display_names)
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    for (const std::string& name : std::vector<std::string>{":0", "unix:0", "localhost:10.0", "shmlink:0", "local:1", "localhost",
                                   std::string(host) + ":0"})
        EXPECT_TRUE(Utilities::X11Utilities::isLocalDisplay(TestSupport::NamedDisplay(name).get())) << name;
    // Case counts: "localhost" is local but "Localhost" is not. The name of 200 letters checks
    // that a very long host part still gets a plain no.
    for (const std::string& name : std::vector<std::string>{"remote.invalid:0", "Localhost:0", std::string(200, 'a') + ":0"})
        EXPECT_FALSE(Utilities::X11Utilities::isLocalDisplay(TestSupport::NamedDisplay(name).get())) << name;
}

TEST(XParams, opens_the_named_display_with_a_24_bit_visual)
{
    REQUIRE_X_DISPLAY();
    // The value is copied into a string because the setenv below replaces the variable, after
    // which the pointer from getenv can no longer be relied on.
    const std::string display = std::getenv("DISPLAY");
    // argv needs writable characters, which string literals are not; the three strings own them
    // for as long as argv points there.
    std::string program = "tralvic", option = "-display", value = display;
    char* argv[] = {program.data(), option.data(), value.data()};
    int argc = 3;
    // With DISPLAY naming an unusable host, a working connection can only have come from the
    // -display argument.
    setenv("DISPLAY", "no-such-host:99", 1);
    XParams params(argc, argv);
    // Restored before the first ASSERT, which leaves the test on failure and would otherwise pass
    // the bad name on to later tests.
    setenv("DISPLAY", display.c_str(), 1);
    ASSERT_NE(params.getDisplay(), nullptr);
    EXPECT_STREQ(XDisplayString(params.getDisplay()), display.c_str());
    ASSERT_NE(params.getVisual(), nullptr);
    EXPECT_NE(params.getColormap(), 0u);
    // A Visual does not tell its depth through the public interface, so it is looked up again by
    // its id; an id matches exactly one entry on the display.
    XVisualInfo pattern = {};
    pattern.visualid = XVisualIDFromVisual(static_cast<Visual*>(params.getVisual()));
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(params.getDisplay(), VisualIDMask, &pattern, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(info->depth, 24);
    EXPECT_EQ(info->c_class, TrueColor);
    XFree(info);
    EXPECT_TRUE(Utilities::X11Utilities::isMitShmExt(params.getDisplay()));

    XCloseDisplay(params.getDisplay());
}

// ---- File viewers, with fake browsers on a PATH of their own ----

class FileViewers : public ::testing::Test
{
protected:
    // PATH is read before the body replaces it, with "" in place of a null pointer, from which a
    // std::string must not be built. From then on PATH holds only m_bin, so a script here must
    // name any outside program by its full path.
    FileViewers() : m_oldPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", m_bin.path().c_str(), 1);
    }
    ~FileViewers() override { setenv("PATH", m_oldPath.c_str(), 1); }

    // A browser that writes its argument to <name>.args.
    std::string fakeBrowser(const std::string& name)
    {
        // The script needs only echo, which is built into the shell and so works without the usual
        // PATH. Its closing newline is what waitForLine takes as the end of the output.
        const std::string path =
            m_bin.write(name, "#!/bin/sh\necho \"$1\" > \"" + m_bin.file(name) + ".args\"\n");
        chmod(path.c_str(), 0755);
        return path;
    }

    // True when a browser named firefox exists where the viewers look on this machine.
    static bool machineHasFirefox()
    {
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/opt/firefox", "/opt/mozilla"})
            if (access((std::string(dir) + "/firefox").c_str(), X_OK) == 0)
                return true;
        return false;
    }

    // What a started browser wrote, once its line is whole; a busy machine may
    // take seconds to start a shell.
    std::string waitForLine(const std::string& name) const
    {
        std::string text;
        // 3000 rounds of 10 ms wait for 30 seconds at least. After that the text read so far is
        // returned, so the caller's comparison fails and shows it.
        for (int i = 0; i < 3000; ++i) {
            text = readFile(m_bin.file(name));
            // The shell creates the file empty before echo writes to it, so neither the file's
            // existence nor its first bytes mean that the line is complete.
            if (!text.empty() && text.back() == '\n')
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    TempDir m_bin;
    std::string m_oldPath;
};

TEST_F(FileViewers, default_browser_comes_from_path_first)
{
    ZyrUtilities::HtmlViewer viewer("no-such-viewer");
    // These answers hold only where no browser can be found at all: "firefox" is still the default
    // offered, but the name is "unknown" and validate refuses even a page that exists.
    if (!machineHasFirefox()) {
        EXPECT_EQ(viewer.getDefaultViewer(), "firefox");
        EXPECT_EQ(viewer.getName(), "unknown");
        EXPECT_THROW(viewer.validate(QString::fromStdString(m_bin.write("page.html", "x"))), ZyrUtilities::FileViewerNotFoundException);
    }
    // This part runs on every machine: a mozilla on PATH wins even over a firefox installed in one
    // of the fixed directories.
    fakeBrowser("mozilla");
    EXPECT_EQ(viewer.getDefaultViewer(), "mozilla");
    EXPECT_EQ(viewer.getName(), "mozilla");
    // A viewer can be found by now, so the exception is about the page.
    EXPECT_THROW(viewer.validate(QString::fromStdString(m_bin.file("missing.html"))), ZyrUtilities::FileNotFoundException);
    EXPECT_TRUE(viewer.validate(QString::fromStdString(m_bin.write("page.html", "x"))));
}

TEST_F(FileViewers, show_file_falls_back_to_the_default_browser)
{
    const std::string page = m_bin.write("page.html", "x");
    fakeBrowser("firefox");
    ZyrUtilities::HtmlViewer viewer(QString::fromStdString(m_bin.file("not-startable")));
    // A missing page is refused before the fallback is tried, so the fake firefox leaves no
    // output.
    EXPECT_THROW(viewer.showFile(QString::fromStdString(m_bin.file("missing.html"))),
                 ZyrUtilities::FileNotFoundException);
    EXPECT_FALSE(fileExists(m_bin.file("firefox.args")));

    viewer.showFile(QString::fromStdString(page));
    EXPECT_EQ(waitForLine("firefox.args"), page + "\n");
}

TEST_F(FileViewers, browser_does_not_inherit_the_blocked_termination_signals)
{
    // The receiver blocks SIGINT, SIGHUP and SIGTERM in every thread; a browser
    // it starts must still end on Ctrl-C or kill.
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    // The signals are blocked before showFile because a child process starts with the mask of the
    // thread that forks it, and exec keeps that mask.
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const std::string page = m_bin.write("page.html", "x");
    const std::string path = m_bin.write(
        // exec: a shell blocks every signal in itself while it forks a command,
        // so only the browser's own process shows the mask it was given.
        "firefox", "#!/bin/sh\nexec /bin/grep SigBlk /proc/self/status > \"" + m_bin.file("firefox.args") + "\"\n");
    chmod(path.c_str(), 0755);
    ZyrUtilities::HtmlViewer viewer("firefox");
    viewer.showFile(QString::fromStdString(page));
    // The mask is put back before the wait and the check, so the rest of the test program does not
    // run with these signals blocked.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // SigBlk is a hexadecimal mask in which signal n sets bit n-1. Had SIGINT (2) and SIGTERM (15)
    // been inherited, the line would end in 4002.
    EXPECT_EQ(waitForLine("firefox.args"), "SigBlk:\t0000000000000000\n");
}

TEST_F(FileViewers, help_viewer_shows_the_user_guide_of_the_working_directory)
{
    TempDir work;
    const std::string guide = work.write("doc/html/en_ww/userguide.html", "<html></html>");
    const QString previous = QDir::currentPath();
    // The working directory is the temporary one only while the help viewer is created. It is
    // restored before showViewer, so the guide's path has to be settled at creation.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.path())));
    ZyrUtilities::HelpViewerFactory& factory =
        *ZyrUtilities::Singleton<ZyrUtilities::HelpViewerFactory>::Instance();
    std::unique_ptr<ZyrUtilities::HelpViewer> help(factory.createHelpViewer());
    QDir::setCurrent(previous);
    const std::string browser = fakeBrowser("netscape");
    std::unique_ptr<ZyrUtilities::FileViewer> viewer(
        factory.createFileViewer(QString::fromStdString(browser)));
    help->setViewer(*viewer);
    // The viewer's name is the full path it was created with, not just "netscape".
    EXPECT_EQ(help->getViewerName().toStdString(), browser);
    help->showViewer();
    EXPECT_EQ(waitForLine("netscape.args"), guide + "\n");
}

// ---- Text viewer ----

// The viewer shows a regular file whole. A name it cannot read leaves the text as
// it was; so does a pipe, which is never opened for reading: that open would
// wait for a writer and hold the GUI thread for good.
TEST(TextViewer, shows_a_regular_file_and_keeps_its_text_for_anything_else)
{
    REQUIRE_X_DISPLAY();
    TempDir dir;
    const std::string licence = dir.write("LICENSE.txt", "first line\nsecond line\n");
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ZyrUtilities::TextViewer viewer;
    viewer.setTextFilePath(QString::fromStdString(licence));
    EXPECT_EQ(viewer.text(), "first line\nsecond line\n");

    // The three names are a missing file, a directory and a pipe without a writer. They run on one
    // viewer, so each has to leave the licence text in place for the next.
    for (const std::string& other : {dir.file("missing"), dir.path(), pipe}) {
        SCOPED_TRACE(other);
        // It must exist before the call below: a blocking open of the pipe would hold this very
        // thread, and nothing after it could run. hadToUnblock then turns such a hang into a
        // failed check.
        TestSupport::PipeUnblocker unblocker(pipe);
        viewer.setTextFilePath(QString::fromStdString(other));
        EXPECT_FALSE(unblocker.hadToUnblock());
        EXPECT_EQ(viewer.text(), "first line\nsecond line\n");
    }
}

} // namespace
