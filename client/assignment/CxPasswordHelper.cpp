/*
 * Keeps a map entry per user, holding a scrambled password and a cancel flag. AddUser, SetPassword
 * and SetPromptCancelled reach it through entryFor, which creates a missing entry, while the
 * lookups use find or count and leave the map unchanged. The map is touched only under
 * m_storeMutex; m_Mutex is created and deleted here but not locked.
 */
#include "CxPasswordHelper.h"

#include "DebugLog.h"
#include "StringUtils.h"

using ostrel_dovra_clientlib::CxMutex;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace ostrel_dovra_clientlib {

CxPasswordHelper* CxPasswordHelper::GetInstance()
{
    // Never destroyed: it lives until the process ends.
    static CxPasswordHelper* const instance = new CxPasswordHelper();
    return instance;
}

CxPasswordHelper::CxPasswordHelper() : m_Mutex(new CxMutex(""))
{
}

CxPasswordHelper::~CxPasswordHelper()
{
    Reset();
    delete m_Mutex;
}

void CxPasswordHelper::Reset()
{
    CxDebugLog("CxPasswordHelper::Reset()\n");
    std::lock_guard<std::mutex> lock(m_storeMutex);
    // Wiping has to come before clear(), which destroys the strings without overwriting them. The
    // cancel flags go with the entries.
    for (auto& entry : m_Passwords)
        WipeString(entry.second.scrambled);
    m_Passwords.clear();
}

CxPasswordHelper::Entry& CxPasswordHelper::entryFor(const std::string& user)
{
    auto found = m_Passwords.find(user);
    if (found != m_Passwords.end())
        return found->second;
    CxDebugLog("CxPasswordHelper::AddUser( %s )\n", user.c_str());
    // operator[] inserts an entry with empty text and a false flag. The reference survives later
    // insertions into the map, but not Reset, so callers use it only while they hold the lock.
    return m_Passwords[user];
}

void CxPasswordHelper::AddUser(const std::string& user)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    entryFor(user);
}

void CxPasswordHelper::SetPassword(const std::string& user, const std::string& password)
{
    // Scrambled before the lock is taken, so other threads don't wait for it.
    std::string scrambled = ScramblePassword(password);
    std::lock_guard<std::mutex> lock(m_storeMutex);
    Entry& entry = entryFor(user);
    CxDebugLog("CxPasswordHelper::SetPassword( %s, <hidden> )\n", user.c_str());
    WipeString(entry.scrambled);
    // The local string now holds the old, already wiped buffer and frees it on return.
    entry.scrambled.swap(scrambled);
    entry.promptCancelled = false;
}

bool CxPasswordHelper::IsPasswordForUserInStore(const std::string& user)
{
    bool stored = false;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        auto found = m_Passwords.find(user);
        // An entry alone is not enough: after AddUser for a new user, HasUser gives true but this
        // gives false.
        stored = found != m_Passwords.end() && !found->second.scrambled.empty();
    }
    CxDebugLog("CxPasswordHelper::IsPasswordForUserInStore( %s ) = %d\n", user.c_str(), stored ? 1 : 0);
    return stored;
}

std::string CxPasswordHelper::GetPasswordForUser(const std::string& user)
{
    std::string password;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        auto found = m_Passwords.find(user);
        // An unknown user gets no entry here; the result just stays empty.
        if (found != m_Passwords.end())
            password = UnscramblePassword(found->second.scrambled);
    }
    CxDebugLog("CxPasswordHelper::GetPasswordForUser( %s ) = <hidden>\n", user.c_str());
    return password;
}

bool CxPasswordHelper::HasUser(const std::string& user)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return m_Passwords.count(user) != 0;
}

void CxPasswordHelper::SetPromptCancelled(const std::string& user)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    Entry& entry = entryFor(user);
    CxDebugLog("CxPasswordHelper::SetPromptCancelled( %s )\n", user.c_str());
    WipeString(entry.scrambled);
    entry.promptCancelled = true;
}

bool CxPasswordHelper::IsPromptCancelled(const std::string& user)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    auto found = m_Passwords.find(user);
    return found != m_Passwords.end() && found->second.promptCancelled;
}

} // namespace ostrel_dovra_clientlib
