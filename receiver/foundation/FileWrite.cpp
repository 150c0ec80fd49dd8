/*
 * Repeats write() from where the last one stopped until the text is out or an error ends it.
 */
#include "FileWrite.h"

#include <cerrno>
#include <unistd.h>

namespace ZyrUtilities {

bool writeWhole(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 counts as failure too; retrying it could loop forever.
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace ZyrUtilities
