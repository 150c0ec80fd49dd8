#pragma once

#include <string>

namespace TestSupport {

// Sets the C library's locale (LC_ALL) to a name such as "tr_TR.UTF-8" for its lifetime, as a
// Qt program does with the user's locale, and puts the one before back. A locale the system
// has not generated is made once per test program from the system's locale sources
// (localedef, into a temporary folder named by LOCPATH), so the test runs on a machine that
// only has C.UTF-8. active() is false when neither works; the test then skips.
// Main thread: the locale is the whole process's.
class ScopedCLocale
{
public:
    explicit ScopedCLocale(const std::string& name);
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

    bool active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active = false;
};

} // namespace TestSupport
