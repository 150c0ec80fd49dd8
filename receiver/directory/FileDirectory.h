#pragma once

#include "Directory.h"

#include <QString>

namespace Receiver {

// The directory text file (trader mode, "-directory"): the hosts of the user's
// line in the file that the setting "Directory" names (DirectoryFileParser gives
// the format). Who the user is comes from getUserName, which a subclass supplies.
// GUI thread only: setDirectory may open a file chooser. The path lives only in
// the setting, so it is saved and restored with the other settings.
class FileDirectory : public Directory
{
public:
    // The domain that makes every domain field of the file match.
    static const QString UNIX_DOMAIN_NAME; // "UNIX-DOMAIN"

    // Stores the first location, or with an empty list the file picked in the file
    // chooser, into the setting "Directory"; a cancelled chooser changes nothing.
    void setDirectory(QStringList locations) override;
    // The setting "Directory".
    QString getDirectory() override;
    // Opens the file (asking for one first when the setting is empty or names no
    // file), asks getUserName, and returns the hosts of the user's first line.
    // Throws ZyrEs::FindDirectoryException when the file cannot be read and
    // ZyrEs::LookupUserNameException when the user is unknown or has no line.
    std::vector<std::string> getHostNames() override;
    // Nothing to renew for a file.
    void reAuthenticateDirectory() override;

protected:
    QString m_userName; // the user to look up, upper case, as getUserName set it
    QString m_domain;   // the user's domain, as getUserName set it
};

} // namespace Receiver
