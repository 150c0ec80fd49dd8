#pragma once

#include "Exception.h"

namespace ZyrUtilities {

// Base of the viewer failures; never raised itself.
class FileViewerException : public Exception
{
public:
    using Exception::Exception;
};

// No viewer program can be found.
class FileViewerNotFoundException final : public FileViewerException
{
public:
    FileViewerNotFoundException() : FileViewerException("FileViewerNotFoundException") {}
};

// The file to show is not a readable file.
class FileNotFoundException final : public FileViewerException
{
public:
    FileNotFoundException() : FileViewerException("FileNotFoundException") {}
};

// The viewer process did not start.
class FileViewerExecutionException final : public FileViewerException
{
public:
    FileViewerExecutionException() : FileViewerException("FileViewerExecutionException") {}
};

} // namespace ZyrUtilities
