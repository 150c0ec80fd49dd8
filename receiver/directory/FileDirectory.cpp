#include "FileDirectory.h"

#include "DirectoryFileParser.h"
#include "Logger.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "ZyrEsExceptions.h"

#include <QCoreApplication>
#include <QFileDialog>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Receiver {

using ZyrUtilities::utf8;

namespace {

ZyrUtilities::QProperty& directorySetting()
{
    return *ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(
        UserProperties::fullName(Keys::Directory));
}

bool fileExists(const QByteArray& path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0;
}

// An open directory file, closed on destruction.
class OpenFile final
{
public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void throwNotFound()
{
    ZLOG_WARN("Could not open the Directory File!");
    throw ZyrEs::FindDirectoryException();
}

// Opens path for reading. Only a regular file is read: a directory, a pipe or a
// device could block the GUI thread or never end. O_NONBLOCK keeps the open of a
// pipe from waiting for a writer.
int openDirectoryFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throwNotFound();
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        ZLOG_WARN("FileDirectory::getHostNames " << utf8(path.toStdString())
                                                 << " is not a regular file");
        throwNotFound();
    }
    return fd;
}

// Feeds the whole file (until the user's line) to the parser. A read that fails
// ends the file there, as its end would, except that a line it cut short is no
// entry.
void readDirectoryFile(int fd, DirectoryFileParser& parser)
{
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return;
        if (count == 0) {
            parser.finish();
            return;
        }
        if (parser.feed(buffer, static_cast<std::size_t>(count)))
            return;
    }
}

// The file chooser: Qt's own file dialog for "*.txt". The chosen path, or an
// empty text when cancelled.
QString chooseDirectoryFile()
{
    return QFileDialog::getOpenFileName(
        nullptr, QCoreApplication::translate("QWidget", "Select the Lumo Directory File"),
        QString(), QStringLiteral("*.txt"), nullptr, QFileDialog::DontUseNativeDialog);
}

} // namespace

const QString FileDirectory::UNIX_DOMAIN_NAME = QString::fromLatin1(DirectoryFileParser::AnyDomain);

void FileDirectory::setDirectory(QStringList locations)
{
    QString path;
    if (locations.isEmpty()) {
        path = chooseDirectoryFile();
        if (path.isEmpty())
            return;
    } else {
        path = locations.first();
    }
    std::string text = path.toUtf8().toStdString();
    directorySetting().slotSetValue(text);
}

QString FileDirectory::getDirectory()
{
    return directorySetting().slotGetValueAsQString();
}

std::vector<std::string> FileDirectory::getHostNames()
{
    if (getDirectory().isEmpty() || !fileExists(getDirectory().toUtf8()))
        setDirectory(QStringList());

    OpenFile file(openDirectoryFile(getDirectory().toUtf8()));

    if (!getUserName()) {
        ZLOG_WARN("Could not determine the user and domain name of the logged in user!");
        throw ZyrEs::LookupUserNameException();
    }

    DirectoryFileParser parser(m_userName, m_domain);
    readDirectoryFile(file.fd(), parser);
    if (!parser.isFound()) {
        ZLOG_WARN("Unable to find " << utf8(m_domain.toUtf8().toStdString()) << "\\"
                                    << utf8(m_userName.toUtf8().toStdString())
                                    << " or machines in directory!");
        throw ZyrEs::LookupUserNameException();
    }

    const std::vector<std::string>& hosts = parser.hosts();
    ZLOG_DEBUG("FileDirectory::getHostNames - Found " << hosts.size() << " senders:");
    for (const std::string& host : hosts)
        ZLOG_DEBUG("    " << utf8(host));
    return hosts;
}

void FileDirectory::reAuthenticateDirectory() {}

} // namespace Receiver
