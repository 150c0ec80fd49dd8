#pragma once

#include <map>
#include <string>
#include <vector>

namespace TestPeer {

// One user of the directory service: the login it accepts, the sender hosts
// assigned to it and the settings stored for it.
struct DirectoryAccount
{
    std::string domain; // empty: any domain; else compared without regard to case
    std::string user;   // compared without regard to case
    std::string password; // compared exactly, blanks included
    std::vector<std::string> systems;
    std::map<std::string, std::string> settings;
};

// What the directory service knows and how it answers: plain data a test sets
// before or between calls (TestDirectoryService::setScript). The accounts'
// settings change when a receiver stores settings.
struct DirectoryScript
{
    std::vector<DirectoryAccount> accounts;
    bool refuseLogins = false; // authenticate answers false whatever it is given
    bool failLookups = false;  // lookupMySystems fails (the caller gets Ice::UnknownException)
    // The entry object "enterpriseservice" is a user session, not an enterprise
    // service: it answers, but a checked cast to the service fails.
    bool impostor = false;
    bool nullSessions = false; // createSession hands out a null proxy
    bool failSessionEnds = false; // destroySession fails (the caller gets Ice::UnknownException)

};

} // namespace TestPeer
