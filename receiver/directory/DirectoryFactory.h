#pragma once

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
    virtual ~DirectoryFactory() = default;

    // The process-wide factory, created on first use.
    static DirectoryFactory* Instance();

    // The directory of the run mode; every call returns the same object, owned by
    // its class. This receiver has no enterprise directory client: in enterprise
    // mode it logs an ERROR line and throws ZyrEs::SetDirectoryException, which the
    // start-up shows as "Could not create an Enterprise Directory Session!".
    virtual Directory* createDirectory();

protected:
    DirectoryFactory() = default;
};

} // namespace Receiver
