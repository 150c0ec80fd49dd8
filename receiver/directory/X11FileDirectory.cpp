#include "X11FileDirectory.h"

#include "InstanceOnce.h"
#include "Logger.h"

#include <cerrno>
#include <QRegExp>

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Receiver {

namespace {

// The account name of the real user id, or false. The entry's strings get a
// buffer of 1024 bytes, grown while the lookup says it is too small.
bool accountName(QByteArray& name)
{
    constexpr std::size_t MaxBuffer = 1 << 20;
    for (std::size_t size = 1024; size <= MaxBuffer; size *= 2) {
        std::vector<char> buffer(size);
        struct passwd entry;
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE)
            continue;
        if (error != 0 || !found || !found->pw_name)
            return false;
        name = QByteArray(found->pw_name);
        return true;
    }
    return false;
}

} // namespace

std::atomic<X11FileDirectory*> X11FileDirectory::m_instance{nullptr};

X11FileDirectory* X11FileDirectory::Instance()
{
    static QMutex mutex;
    return instanceOnce(m_instance, mutex, [] { return new X11FileDirectory(); });
}

X11FileDirectory::~X11FileDirectory()
{
    m_instance = nullptr;
}

bool X11FileDirectory::getUserName()
{
    QByteArray name;
    if (!accountName(name)) {
        ZLOG_ERROR("X11FileDirectory: error while getting name of currently logged in user!");
        return false;
    }
    QString user = QString::fromLocal8Bit(name).toUpper();
    user.remove(QRegExp(QStringLiteral("\\s+")));
    m_userName = user;
    m_domain = UNIX_DOMAIN_NAME;
    return true;
}

} // namespace Receiver
