#pragma once

#include "FileDirectory.h"

#include <atomic>

namespace Receiver {

// The directory file of the local account the receiver runs under: the user is
// the account name (upper case, without white space), in every domain.
// One object per process (Instance), created on the GUI thread after the Qt
// application and never deleted while the receiver runs.
class X11FileDirectory : public FileDirectory
{
public:
    // The process-wide object, created on first use.
    static X11FileDirectory* Instance();

    // Sets the user from the password database entry of the real user id and the
    // domain to UNIX_DOMAIN_NAME; false (with an ERROR line) when there is no entry.
    bool getUserName() override;

    // Clears m_instance.
    ~X11FileDirectory() override;

protected:
    X11FileDirectory() = default;

private:
    static std::atomic<X11FileDirectory*> m_instance;
};

} // namespace Receiver
