#pragma once

#include <atomic>

namespace Receiver {

class Directory;

// Hands out the one sender directory of the process: the directory file of the
// local account in trader mode (Globals::isTraderReceiver, "-directory"), the
// enterprise directory service otherwise ("-esdir").
// GUI thread, after the Qt application exists (a directory is a widget). The
// factory lives until the process ends; it never deletes a directory.
class DirectoryFactory
{
public:
    // Clears m_instance; nothing deletes the process-wide factory.
    virtual ~DirectoryFactory();

    // The process-wide factory, created on first use.
    static DirectoryFactory* Instance();

    // The directory of the run mode: X11FileDirectory::Instance() in trader mode,
    // EsDirectory::Instance() otherwise. Every call returns the same object, owned
    // by its class.
    virtual Directory* createDirectory();

protected:
    DirectoryFactory() = default;

private:
    static std::atomic<DirectoryFactory*> m_instance;
};

} // namespace Receiver
