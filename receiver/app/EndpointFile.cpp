/*
 * Writes the automation proxy to a file that must not exist yet, turns a failure into a log line
 * and an exception, and unlinks the file if writing fails.
 */
#include "EndpointFile.h"

#include "FileWrite.h"
#include "Logger.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Receiver {

void writeEndpointFile(const std::string& path, const std::string& proxy)
{
    // With O_EXCL an existing path, even a dangling symbolic link, fails with EEXIST, so past this
    // point the file is one this call created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            ZLOG_ERROR("ReceiverApplication::writeEndpoint File already exists!");
            throw FileAlreadyExistsException();
        }
        ZLOG_ERROR("ReceiverApplication::writeEndpoint Unable to open file!");
        throw UnableToOpenFileException();
    }
    const bool written = ZyrUtilities::writeWhole(fd, "TralvicAutomation.Proxy=\"" + proxy + "\"");
    // Closed before either result is tested: the descriptor is released on both paths, and an
    // error that only close reports counts as a failed write.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        // A half-written file would send the controlling program to a wrong endpoint.
        ::unlink(path.c_str());
        ZLOG_ERROR("ReceiverApplication::writeEndpoint Unable to open file!");
        throw UnableToOpenFileException();
    }
}

} // namespace Receiver
