#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

namespace Receiver {

// A source of the sender host names assigned to the logged-in user: the directory
// text file (FileDirectory) or the enterprise directory service. A widget with no
// parent that is never shown (a directory may open dialogs), so it can only exist
// once the Qt application does. Every operation runs on the GUI thread. Failures
// are reported only by the exceptions of ZyrEsExceptions.h.
// Ownership: each concrete class owns its one process-wide object; callers reach it
// through DirectoryFactory and never delete it.
// The classes live in receiver/directory; this interface lives here so that the
// control panel can show a directory without depending on them.
class Directory : public QWidget
{
public:
    // Chooses where the directory comes from; what the list means is up to the kind
    // of directory.
    virtual void setDirectory(QStringList locations) = 0;
    // The location now in use, as shown to the user.
    virtual QString getDirectory() = 0;
    // The sender host names of the logged-in user, in the directory's order.
    virtual std::vector<std::string> getHostNames() = 0;
    // Drops and renews the login at the directory; nothing for a directory without one.
    virtual void reAuthenticateDirectory() = 0;
    // Establishes who the user is; true on success.
    virtual bool getUserName() = 0;
};

} // namespace Receiver
