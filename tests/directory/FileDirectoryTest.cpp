// The directory file as the receiver reads it: the setting "Directory", the file
// chooser, the failures and their log lines, and the local account as the user.
#include "Globals.h"
#include "LogCapture.h"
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
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using Receiver::FileDirectory;
using TestSupport::LogCapture;
using TestSupport::TempDir;

namespace {

ZyrUtilities::QProperty& directorySetting()
{
    return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance()->getProperty(
        Receiver::UserProperties::fullName(Receiver::Keys::Directory));
}

// A file directory for a fixed user ("ALICE" in every domain, or nobody) whose
// file chooser answers with a prepared path and counts its calls.
class FixedUserDirectory final : public FileDirectory
{
public:
    bool getUserName() override
    {
        if (!isUserKnown)
            return false;
        m_userName = QStringLiteral("ALICE");
        m_domain = UNIX_DOMAIN_NAME;
        return true;
    }
    QString chooseDirectoryFile() override
    {
        ++chooserCalls;
        return chosen;
    }

    bool isUserKnown = true;
    QString chosen; // empty: the user cancels
    int chooserCalls = 0;
};

class FileDirectoryTest : public ::testing::Test
{
protected:
    void TearDown() override { setPath("directory.txt"); }

    void setPath(std::string path) { directorySetting().slotSetValue(path); }
    std::string path() const { return directorySetting().slotGetValue(); }

    TempDir m_dir;
    FixedUserDirectory m_directory;
};

TEST_F(FileDirectoryTest, reads_the_file_of_the_setting_and_logs_the_senders_found)
{
    setPath(m_dir.write("dir.txt",
                        "# users\nCORP alice\nANY Alice hostA hostB hostA\nX ALICE hostC\n"));
    LogCapture log(ZyrUtilities::Log::DEBUG);
    EXPECT_EQ(m_directory.getHostNames(), (std::vector<std::string>{"hostA", "hostB", "hostA"}));
    EXPECT_EQ(m_directory.chooserCalls, 0);
    const std::vector<std::string> lines = log.lines();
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
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
    setPath("dir.txt");
    std::vector<std::string> hosts;
    EXPECT_NO_THROW(hosts = m_directory.getHostNames());
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_EQ(hosts, std::vector<std::string>{"here"});
}

TEST_F(FileDirectoryTest, missing_or_empty_path_asks_for_the_file_first)
{
    const std::string chosen = m_dir.write("chosen.txt", "x alice chosen\n");
    for (const std::string& start : {std::string(), m_dir.file("missing.txt")}) {
        setPath(start);
        FixedUserDirectory directory;
        directory.chosen = QString::fromStdString(chosen);
        EXPECT_EQ(directory.getHostNames(), std::vector<std::string>{"chosen"}) << start;
        EXPECT_EQ(directory.chooserCalls, 1);
        EXPECT_EQ(path(), chosen);
    }
}

// Each case leaves getHostNames with an exception, a message and a WARN line.
struct FailureCase
{
    const char* name;
    std::function<std::string(const TempDir&)> makePath; // the setting's value
    bool isUserKnown;
    bool isFindFailure; // FindDirectoryException, else LookupUserNameException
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

TEST_P(FileDirectoryFailure, throws_its_exception_and_logs_why)
{
    const FailureCase& c = GetParam();
    setPath(c.makePath(m_dir));
    m_directory.isUserKnown = c.isUserKnown;
    LogCapture log(ZyrUtilities::Log::WARN);
    try {
        m_directory.getHostNames();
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
                             return info.param.name;
                         });

TEST_F(FileDirectoryTest, set_directory_stores_the_first_location_or_the_chosen_file)
{
    setPath("before.txt");
    m_directory.setDirectory({QStringLiteral("/a/first.txt"), QStringLiteral("/b/second.txt")});
    EXPECT_EQ(path(), "/a/first.txt");
    EXPECT_EQ(m_directory.getDirectory(), QStringLiteral("/a/first.txt"));
    EXPECT_EQ(m_directory.chooserCalls, 0);

    m_directory.setDirectory({}); // cancelled
    EXPECT_EQ(path(), "/a/first.txt");

    m_directory.chosen = QStringLiteral("/c/chösen.txt");
    m_directory.setDirectory({});
    EXPECT_EQ(path(), "/c/chösen.txt");
    EXPECT_EQ(m_directory.chooserCalls, 2);
}

// ---- The local account and the real file chooser ----

class X11FileDirectoryTest : public FileDirectoryTest
{
protected:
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
    mixed[0] = static_cast<char>(toupper(mixed[0]));
    setPath(m_dir.write("dir.txt", "x nobody-else h0\nSOME-DOMAIN " + mixed + " h1 h2\n"));
    EXPECT_EQ(m_x11->getHostNames(), (std::vector<std::string>{"h1", "h2"}));
}

// Answers the first visible file dialog with path (empty: cancel), after checking it.
void answerFileChooser(const QString& path, bool* seen)
{
    QTimer::singleShot(20, [path, seen] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            *seen = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select the Lumo Directory File"));
            EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.txt")});
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                // Typed into the dialog's file name box, as a user would.
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
                QMetaObject::invokeMethod(dialog, "accept");
            }
            return;
        }
        answerFileChooser(path, seen); // not shown yet
    });
}

TEST_F(X11FileDirectoryTest, file_chooser_sets_the_path_or_changes_nothing_when_cancelled)
{
    setPath("before.txt");
    bool seen = false;
    answerFileChooser(QString(), &seen);
    m_x11->setDirectory({});
    EXPECT_TRUE(seen);
    EXPECT_EQ(path(), "before.txt");

    const std::string chosen = m_dir.write("picked.txt", "x y z\n");
    seen = false;
    answerFileChooser(QString::fromStdString(chosen), &seen);
    m_x11->setDirectory({});
    EXPECT_TRUE(seen);
    EXPECT_EQ(path(), chosen);
}

TEST_F(X11FileDirectoryTest, file_chooser_opens_also_while_message_dialogs_are_off)
{
    setPath(m_dir.file("missing.txt"));
    Receiver::Globals::isShowGuiDialogs = false;
    bool seen = false;
    answerFileChooser(QString(), &seen);
    EXPECT_THROW(m_x11->getHostNames(), ZyrEs::FindDirectoryException);
    Receiver::Globals::isShowGuiDialogs = true;
    EXPECT_TRUE(seen);
    EXPECT_EQ(path(), m_dir.file("missing.txt"));
}

} // namespace
