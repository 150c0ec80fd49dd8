/*
 * Keeps one set of login credentials for the whole process in a single locked store. Every public
 * function takes the lock once and works on the store directly, because std::mutex is not
 * recursive.
 */
#include "GlobalCredentials.h"

#include "SecretWipe.h"

#include <mutex>

namespace SecurityNS {

namespace {

struct Store
{
    std::mutex lock;
    std::string domain;
    std::string user;
    std::string password;
    bool isSet = false;

    // Takes no lock itself: set and clear call it with the lock held, and the destructor runs when
    // the static store is destroyed.
    void wipe()
    {
        SecretWipe::wipe(domain);
        SecretWipe::wipe(user);
        SecretWipe::wipe(password);
        isSet = false;
    }
    ~Store() { wipe(); }
};

Store& store()
{
    static Store instance;
    return instance;
}

} // namespace

GlobalCredentials::Copy::~Copy()
{
    SecretWipe::wipe(domain);
    SecretWipe::wipe(user);
    SecretWipe::wipe(password);
}

void GlobalCredentials::set(const std::string& domain, const std::string& user, const std::string& password)
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    // Wiping first overwrites the old texts before assignment can release or reuse their buffers.
    // It also clears isSet, so an assignment that throws leaves the credentials unset.
    s.wipe();
    s.domain = domain;
    s.user = user;
    s.password = password;
    s.isSet = true;
}

void GlobalCredentials::clear()
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    s.wipe();
}

bool GlobalCredentials::isSet()
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.isSet;
}

bool GlobalCredentials::get(Copy& out)
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.isSet)
        return false;
    out.domain = s.domain;
    out.user = s.user;
    out.password = s.password;
    return true;
}

} // namespace SecurityNS
