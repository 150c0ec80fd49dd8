// The directory file as the receiver reads it: the setting "Directory", the file
// chooser, the failures and their log lines, and the local account as the user.
#include "Globals.h"
#include "LogCapture.h"
#include "OwnEtcOpt.h"
#include "Log.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "TempDir.h"
#include "UserProperties.h"
#include "X11FileDirectory.h"
#include "ZyrEsExceptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <pwd.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using Receiver::FileDirectory;
using TestSupport::LogCapture;
using TestSupport::TempDir;

namespace {

// The setting lives in a process-wide table, so a value written through this reference is what the
// next getHostNames reads, whichever directory object is asked. The table must already hold the
// key, because the pointer is dereferenced without a check.
ZyrUtilities::QProperty& directorySetting()
{
    return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance()->getProperty(
        Receiver::UserProperties::fullName(Receiver::Keys::Directory));
}

// A file directory for a fixed user ("ALICE" in every domain, or nobody).
class FixedUserDirectory final : public FileDirectory
{
public:
    // Stands in for the account lookup by filling the inherited name and domain. The name is upper
    // case while the test files spell it alice, Alice and ALICE, so a match shows that letter case
    // is ignored.
    bool getUserName() override
    {
        if (!isUserKnown)
            return false;
        m_userName = QStringLiteral("ALICE");
        m_domain = UNIX_DOMAIN_NAME;
        return true;
    }

    bool isUserKnown = true;
};

// Answers every file chooser shown while it lives, as a user would: the path
// typed into the dialog's file name box (an empty one: Cancel). Counts them.
class FileChooserAnswer final : public QObject
{
public:
    // With no argument the path is empty and every chooser is cancelled, so the default object
    // serves both to cancel dialogs and to prove that none was shown.
    explicit FileChooserAnswer(QString path = QString()) : m_path(std::move(path))
    {
        // Installed on the application object, the filter sees events for objects of the
        // application's thread before they are delivered, so a dialog created deep inside the call
        // under test needs no handle here.
        qApp->installEventFilter(this);
    }
    ~FileChooserAnswer() override { qApp->removeEventFilter(this); }

    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events of other widgets, and the chooser's own events apart from Show, pass through
        // untouched.
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (!dialog || event->type() != QEvent::Show)
            return false;
        ++shown;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select the Lumo Directory File"));
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.txt")});
        // The answer below types into a child widget that exists only in Qt's own dialog; a native
        // one would have no such line edit.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // The answer runs later from the event queue. This pointer turns null if the dialog is
        // destroyed in the meantime, which the lambda checks before touching it.
        const QPointer<QFileDialog> shownDialog(dialog);
        const QString path = m_path;
        // Once the dialog's own loop runs.
        QMetaObject::invokeMethod(
            this,
            [shownDialog, path] {
                if (!shownDialog)
                    return;
                if (path.isEmpty()) {
                    shownDialog->reject();
                    return;
                }
                // The box is found by the object name Qt gives it inside its dialog.
                shownDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
                // QFileDialog declares accept as protected, so it is invoked by name through the
                // meta-object instead of called directly.
                QMetaObject::invokeMethod(shownDialog, "accept");
            },
            Qt::QueuedConnection);
        // False lets the Show event go on to the dialog, which then opens as usual.
        return false;
    }

private:
    QString m_path;
};

class FileDirectoryTest : public ::testing::Test
{
protected:
    // The setting outlives the fixture, so each test puts back this fixed value; otherwise the
    // next one would start with a path into a deleted temporary folder.
    void TearDown() override { setPath("directory.txt"); }

    void setPath(std::string path) { directorySetting().slotSetValue(path); }
    std::string path() const { return directorySetting().slotGetValue(); }

    TempDir m_dir;
    FixedUserDirectory m_directory;
};

TEST_F(FileDirectoryTest, reads_the_file_of_the_setting_and_logs_the_senders_found)
{
    // The comment line is skipped, and so is "CORP alice", which names the user but no machine.
    // The ANY line is the first with machines and supplies the whole result: hostC from the later
    // matching line is not added, and the repeated hostA is kept.
    setPath(m_dir.write("dir.txt",
                        "# users\nCORP alice\nANY Alice hostA hostB hostA\nX ALICE hostC\n"));
    LogCapture log(ZyrUtilities::Log::DEBUG);
    FileChooserAnswer chooser;
    EXPECT_EQ(m_directory.getHostNames(), (std::vector<std::string>{"hostA", "hostB", "hostA"}));
    EXPECT_EQ(chooser.shown, 0);
    const std::vector<std::string> lines = log.lines();
    // One heading plus one line for each of the three senders, the duplicate included, makes four.
    ASSERT_EQ(lines.size(), 4u) << log.text();
    EXPECT_NE(lines[0].find("DEBUG - FileDirectory::getHostNames - Found 3 senders:"),
              std::string::npos);
    EXPECT_NE(lines[1].find("DEBUG -     hostA"), std::string::npos);
    EXPECT_NE(lines[2].find("DEBUG -     hostB"), std::string::npos);
}

TEST_F(FileDirectoryTest, relative_path_is_taken_from_the_working_directory)
{
    m_dir.write("dir.txt", "x alice here\n");
    char previous[4096];
    // The working directory belongs to the whole process, so it is saved here and restored before
    // the result is compared.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
    setPath("dir.txt");
    std::vector<std::string> hosts;
    // Catching a throw here lets the test go on to the chdir back; an escaping exception would
    // leave later tests in the temporary folder.
    EXPECT_NO_THROW(hosts = m_directory.getHostNames());
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_EQ(hosts, std::vector<std::string>{"here"});
}

TEST_F(FileDirectoryTest, missing_or_empty_path_asks_for_the_file_first)
{
    const std::string chosen = m_dir.write("chosen.txt", "x alice chosen\n");
    for (const std::string& start : {std::string(), m_dir.file("missing.txt")}) {
        // Set anew in each round, because the round before left the chosen file in the setting.
        setPath(start);
        FileChooserAnswer chooser(QString::fromStdString(chosen));
        EXPECT_EQ(m_directory.getHostNames(), std::vector<std::string>{"chosen"}) << start;
        EXPECT_EQ(chooser.shown, 1);
        // The choice is written to the setting as well as used for this one lookup.
        EXPECT_EQ(path(), chosen);
    }
}

// Each case leaves getHostNames with an exception, a message and a WARN line.
struct FailureCase
{
    const char* name;
    // A function and not a string, because the temporary folder exists only once the test's
    // fixture has been built.
    std::function<std::string(const TempDir&)> makePath; // the setting's value
    bool isUserKnown;
    bool isFindFailure; // FindDirectoryException, else LookupUserNameException
    // Looked for anywhere in the captured log, so a fragment will do where the message contains a
    // path that differs from run to run.
    const char* logLine;
};

const FailureCase failureCases[] = {
    {"missing_file_and_chooser_cancelled", [](const TempDir& d) { return d.file("missing.txt"); },
     true, true, "WARN  - Could not open the Directory File!"},
    {"empty_path_and_chooser_cancelled", [](const TempDir&) { return std::string(); }, true, true,
     "WARN  - Could not open the Directory File!"},
    {"folder_instead_of_file", [](const TempDir& d) { return d.path(); }, true, true,
     " is not a regular file"},
    {"pipe_instead_of_file",
     [](const TempDir& d) {
         // Nothing ever opens this pipe for writing, so an ordinary open for reading would block.
         // The case ends only if the lookup turns the pipe away without waiting on it.
         const std::string fifo = d.file("pipe.txt");
         mkfifo(fifo.c_str(), 0600);
         return fifo;
     },
     true, true, " is not a regular file"},
    {"unknown_user", [](const TempDir& d) { return d.write("dir.txt", "x alice h\n"); }, false,
     false, "WARN  - Could not determine the user and domain name of the logged in user!"},
    {"user_without_line",
     [](const TempDir& d) { return d.write("dir.txt", "x alice\nx bob h\n# x alice h\n"); }, true,
     false, "WARN  - Unable to find UNIX-DOMAIN\\ALICE or machines in directory!"},
    // A regular file that opens but cannot be read: a failed read ends it as its end would.
    {"file_that_fails_to_read", [](const TempDir&) { return std::string("/proc/self/mem"); }, true, false,
     "WARN  - Unable to find UNIX-DOMAIN\\ALICE or machines in directory!"},
};

class FileDirectoryFailure : public FileDirectoryTest,
                             public ::testing::WithParamInterface<FailureCase>
{
};

// Runs one row of the table. The type of the exception is checked against isFindFailure in
// whichever handler is reached; any other type escapes and is reported by the test framework as a
// failure.
TEST_P(FileDirectoryFailure, throws_its_exception_and_logs_why)
{
    const FailureCase& c = GetParam();
    setPath(c.makePath(m_dir));
    m_directory.isUserKnown = c.isUserKnown;
    LogCapture log(ZyrUtilities::Log::WARN);
    // A case that opens the chooser gets it cancelled, so it ends in its exception and does not
    // wait for input.
    FileChooserAnswer cancel;
    try {
        m_directory.getHostNames();
        // Reached only when getHostNames returns normally, which no row of the table allows.
        ADD_FAILURE() << "no exception";
    } catch (const ZyrEs::FindDirectoryException& e) {
        EXPECT_TRUE(c.isFindFailure);
        EXPECT_STREQ(e.what(), "Directory not found or can't access!");
    } catch (const ZyrEs::LookupUserNameException& e) {
        EXPECT_FALSE(c.isFindFailure);
        EXPECT_STREQ(e.what(), "User not found in directory!");
    }
    EXPECT_TRUE(log.contains(c.logLine)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Failures, FileDirectoryFailure, ::testing::ValuesIn(failureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             // The name becomes part of the test's name, so it must be unique
                             // within the table and consist of letters, digits and underscores.
                             return info.param.name;
                         });

TEST_F(FileDirectoryTest, set_directory_stores_the_first_location_or_the_chosen_file)
{
    setPath("before.txt");
    {
        // The inner block ends this object's life before the next one is made; with two filters
        // installed, both would answer the same dialog.
        FileChooserAnswer chooser;
        // Of several locations the first is stored and the second ignored, with no dialog. The
        // letter ö checks that the path survives the conversion between QString and the setting's
        // std::string.
        m_directory.setDirectory({QStringLiteral("/a/först.txt"), QStringLiteral("/b/second.txt")});
        EXPECT_EQ(path(), "/a/först.txt");
        EXPECT_EQ(m_directory.getDirectory(), QStringLiteral("/a/först.txt"));
        EXPECT_EQ(chooser.shown, 0);

        m_directory.setDirectory({}); // cancelled
        EXPECT_EQ(chooser.shown, 1);
        // Cancelling leaves the value from the call before, not an empty path.
        EXPECT_EQ(path(), "/a/först.txt");
    }

    const std::string chosen = m_dir.write("chosen.txt", "x y z\n");
    FileChooserAnswer chooser(QString::fromStdString(chosen));
    m_directory.setDirectory({});
    EXPECT_EQ(chooser.shown, 1);
    EXPECT_EQ(path(), chosen);
}

// ---- The local account and the real file chooser ----

class X11FileDirectoryTest : public FileDirectoryTest
{
protected:
    // Gives an empty string when the user id has no entry in the password database; the tests that
    // use it assert on that before going on.
    static std::string accountName()
    {
        const passwd* entry = getpwuid(getuid());
        return entry ? entry->pw_name : "";
    }
    Receiver::X11FileDirectory* m_x11 = Receiver::X11FileDirectory::Instance();
};

TEST_F(X11FileDirectoryTest, one_object_whose_user_is_the_account_in_any_domain_and_case)
{
    EXPECT_EQ(Receiver::X11FileDirectory::Instance(), m_x11);
    std::string mixed = accountName();
    ASSERT_FALSE(mixed.empty());
    // Changes the first letter only: an account "root" is written "Root" in the file and must
    // still match. The domain next to it is arbitrary, since it takes no part in the match.
    mixed[0] = static_cast<char>(toupper(mixed[0]));
    setPath(m_dir.write("dir.txt", "x nobody-else h0\nSOME-DOMAIN " + mixed + " h1 h2\n"));
    EXPECT_EQ(m_x11->getHostNames(), (std::vector<std::string>{"h1", "h2"}));
}

TEST_F(X11FileDirectoryTest, file_chooser_sets_the_path_or_changes_nothing_when_cancelled)
{
    setPath("before.txt");
    {
        FileChooserAnswer cancel;
        m_x11->setDirectory({});
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_EQ(path(), "before.txt");
    }

    const std::string chosen = m_dir.write("picked.txt", "x y z\n");
    FileChooserAnswer chooser(QString::fromStdString(chosen));
    m_x11->setDirectory({});
    EXPECT_EQ(chooser.shown, 1);
    EXPECT_EQ(path(), chosen);
}

TEST_F(X11FileDirectoryTest, file_chooser_opens_also_while_message_dialogs_are_off)
{
    setPath(m_dir.file("missing.txt"));
    // A process-wide flag. EXPECT_THROW records a failure without leaving the test, so the line
    // that switches the flag back on is reached either way.
    Receiver::Globals::isShowGuiDialogs = false;
    FileChooserAnswer cancel;
    EXPECT_THROW(m_x11->getHostNames(), ZyrEs::FindDirectoryException);
    Receiver::Globals::isShowGuiDialogs = true;
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_EQ(path(), m_dir.file("missing.txt"));
}

// An account whose password-database entry does not fit the first 1024-byte
// buffer (a long comment field, as a directory service may hand out) is still
// the user. Read in a child whose /etc/passwd is a file of the test's own.
TEST_F(X11FileDirectoryTest, an_account_entry_longer_than_the_first_buffer_is_still_read)
{
    const std::string reason = TestSupport::OwnEtcOpt::unavailable();
    if (!reason.empty())
        GTEST_SKIP() << "the password database has a fixed path: " << reason;
    // Read in the parent, where the real password database is still in view; the child's
    // replacement is built from it.
    const std::string account = accountName();
    ASSERT_FALSE(account.empty());
    std::ostringstream passwd;
    // The 3000-character comment field alone overruns a buffer of 1024 bytes, and one of 2048 as
    // well. The entry keeps the process's own user id, by which the account is looked up.
    passwd << account << ":x:" << getuid() << ":" << getgid() << ":" << std::string(3000, 'c') << ":/:/bin/sh\n";
    // The child mounts this file over /etc/passwd in a private mount namespace, so the parent
    // still sees the real one. Exit status 2 means that the mounts failed, 3 that the account was
    // not found, and only 0 with "found" on stderr passes.
    const std::string file = m_dir.write("passwd", passwd.str());
    GTEST_FLAG_SET(death_test_style, "fast"); // the child keeps this program's Qt application
    // The child ends with _exit: what this program's libraries hold at exit is the
    // parent's to free, never a leak report that changes the child's status.
    EXPECT_EXIT(
        {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount(file.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
                _exit(2);
            if (!m_x11->getUserName())
                _exit(3);
            std::fprintf(stderr, "found\n");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "found");
}

} // namespace
