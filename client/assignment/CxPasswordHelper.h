#pragma once

// The in-memory store of the passwords the user typed, one per user name,
// kept only in scrambled form (ScramblePassword) and handed back in clear to
// whoever needs it: the generation-3 assignment request, the launchers, the
// receiver session's credential prompts, the main window and the session bar.
// Nothing is written to disk. It also owns the client's connection lock.
//
// A user who cancelled a credential prompt is remembered by a flag of its own
// (SetPromptCancelled), never by a marker stored as the password; storing a
// password for that user clears the flag.
//
// Threads: any. The store serialises its operations with a lock of its own,
// which is not m_Mutex: the session supervision holds m_Mutex while a
// receiver session starts, and the session's credential callbacks use the
// store meanwhile. Keys are whole, case-sensitive user names; the store does
// no case folding and no domain handling.
//
// Lifetime: made by the first GetInstance (the main window's Connect, on the
// GUI thread, before any other thread uses it) and never destroyed.

#include "CxMutex.h"

#include <map>
#include <mutex>
#include <string>

namespace ostrel_dovra_clientlib {

class CxPasswordHelper final
{
public:
    static CxPasswordHelper* GetInstance();

    // Removes every entry, overwriting each stored value first.
    void Reset();
    // Adds (user, no password) unless the user is known.
    void AddUser(const std::string& user);
    // Stores password (scrambled; "" for none) for user, replacing and
    // wiping an earlier one, and clears the user's cancel flag.
    void SetPassword(const std::string& user, const std::string& password);
    // True when user has an entry with a password.
    bool IsPasswordForUserInStore(const std::string& user);
    // The clear password; "" when the user is unknown or has none. The
    // caller owns the text and wipes it when done (WipeString).
    std::string GetPasswordForUser(const std::string& user);
    bool HasUser(const std::string& user);

    // Remembers that user cancelled a credential prompt, so that later
    // prompts for that user fail without asking; wipes the stored password.
    void SetPromptCancelled(const std::string& user);
    bool IsPromptCancelled(const std::string& user);

    // The connection lock (see the class comment). Only the receiver
    // session supervision takes and releases it.
    ostrel_dovra_clientlib::CxMutex* const m_Mutex;

    CxPasswordHelper(const CxPasswordHelper&) = delete;
    CxPasswordHelper& operator=(const CxPasswordHelper&) = delete;

private:
    CxPasswordHelper();
    ~CxPasswordHelper();

    struct Entry
    {
        std::string scrambled;
        bool promptCancelled = false;
    };
    // Under m_storeMutex.
    Entry& entryFor(const std::string& user);

    std::mutex m_storeMutex;
    std::map<std::string, Entry> m_Passwords;
};

} // namespace ostrel_dovra_clientlib
