#include "RegularFile.h"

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
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refusal = RegularFileRefusal::NotRegular;
        return -1;
    }
    refusal = RegularFileRefusal::None;
    return fd;
}

} // namespace ZyrUtilities
