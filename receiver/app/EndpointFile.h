#pragma once

#include <string>

namespace Receiver {

// The endpoint file already exists (it is left as it was).
class FileAlreadyExistsException
{
};

// The endpoint file cannot be created or written.
class UnableToOpenFileException
{
};

// Creates the automation endpoint file at path, new, readable and writable by its
// owner only, and writes exactly: TralvicAutomation.Proxy="<proxy>" with no line
// end. The creation is one exclusive step (no window between a check and the
// open) and follows no symbolic link. Logs and throws the exceptions above.
void writeEndpointFile(const std::string& path, const std::string& proxy);

} // namespace Receiver
