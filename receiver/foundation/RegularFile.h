#pragma once

#include <QIODevice>

class QFile;
class QString;

namespace ZyrUtilities {

// Opens path for reading into file, but only when it names a regular file: the
// open of a pipe would wait for a writer and a device might never end, either of
// which blocks the GUI thread that reads it for good. The open itself never
// waits. False (file left closed) for a missing, unreadable or irregular file.
// Any thread.
bool openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly);

} // namespace ZyrUtilities
