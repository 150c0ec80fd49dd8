/*
 * Keeps one process-wide directory behind the factory; it remembers the locations it is given, but
 * a host-name lookup throws, so callers take their failure path.
 */
#include "Directory.h"

#include "DirectoryExceptions.h"

namespace Receiver {

namespace {

// A directory that cannot be reached (the readers are not built yet).
class UnreachableDirectory final : public Directory
{
public:
    void setDirectory(QStringList locations) override { m_locations = locations; }
    QString getDirectory() override { return m_locations.join(' '); }
    std::vector<std::string> getHostNames() override { throw ZyrEs::FindDirectoryException(); }
    void reAuthenticateDirectory() override {}
    bool getUserName() override { return false; }

private:
    QStringList m_locations;
};

} // namespace

DirectoryFactory* DirectoryFactory::Instance()
{
    static DirectoryFactory* factory = new DirectoryFactory();
    return factory;
}

Directory* DirectoryFactory::createDirectory()
{
    // Made at the first call, since a widget needs the Qt application, and never deleted, so
    // static destruction at exit does not touch it.
    static UnreachableDirectory* directory = new UnreachableDirectory();
    return directory;
}

} // namespace Receiver
