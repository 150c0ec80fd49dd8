/*
 * Opens a path for reading and checks the type on the open descriptor, so the file that was
 * checked is the one that is read. The QFile overload builds on the descriptor one.
 */
#include "RegularFile.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZyrUtilities {

int openRegularFile(const std::string& path, RegularFileRefusal& refusal)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        refusal = RegularFileRefusal::CannotOpen;
        return -1;
    }
    struct stat info;
    // A failed fstat is refused as NotRegular too.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refusal = RegularFileRefusal::NotRegular;
        return -1;
    }
    refusal = RegularFileRefusal::None;
    return fd;
}

bool openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    RegularFileRefusal refusal;
    const int fd = openRegularFile(QFile::encodeName(path).toStdString(), refusal);
    if (fd < 0)
        return false;
    // AutoCloseHandle passes the descriptor to file only when open succeeds; otherwise it is
    // closed here.
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace ZyrUtilities
