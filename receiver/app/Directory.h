#pragma once

#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

namespace Receiver {

// A source of the sender host names assigned to the user: a directory file or the
// enterprise directory service. A widget that is never shown. GUI thread. Failures
// are the exceptions of DirectoryExceptions.h.
// It stands here until the sender-directories work brings the real directories
// (and this interface) to receiver/directory.
class Directory : public QWidget
{
public:
    virtual void setDirectory(QStringList locations) = 0;
    virtual QString getDirectory() = 0;
    virtual std::vector<std::string> getHostNames() = 0;
    virtual void reAuthenticateDirectory() = 0;
    virtual bool getUserName() = 0;
};

// Hands out the directory of this run: the directory-file reader with
// "-directory", the enterprise directory otherwise. In this first form neither
// directory can be reached: getHostNames() throws ZyrEs::FindDirectoryException.
class DirectoryFactory final
{
public:
    static DirectoryFactory* Instance();
    // The process-wide directory object; not owned by the caller. Needs the Qt application.
    Directory* createDirectory();

private:
    DirectoryFactory() = default;
};

} // namespace Receiver
