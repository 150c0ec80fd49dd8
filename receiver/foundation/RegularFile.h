#pragma once

#include <QIODevice>

#include <string>

class QFile;
class QString;

namespace ZyrUtilities {

// Why openRegularFile handed back no descriptor.
enum class RegularFileRefusal
{
    None,       // opened: a regular file
    CannotOpen, // missing, or not readable by this process
    NotRegular  // a folder, a pipe, a device or a socket
};

// Opens path (bytes as the file system takes them) for reading when it names a
// regular file; returns the descriptor (the caller closes it), or -1 with the
// reason in refusal. The open itself never waits: O_NONBLOCK keeps the open of a
// pipe from waiting for a writer, and anything but a regular file is refused,
// since reading a pipe or a device may wait for good or never end (and block
// the thread that reads it, the GUI thread for the viewers). Any thread.
int openRegularFile(const std::string& path, RegularFileRefusal& refusal);

// The same open into file, which then owns the descriptor. False (file left
// closed) for a missing, unreadable or irregular file. Any thread.
bool openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly);

} // namespace ZyrUtilities
