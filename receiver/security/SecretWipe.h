#pragma once

#include <QString>

#include <string>

namespace SecurityNS {

// Overwrites secrets in place so that no released buffer keeps a password.
// Any thread; the caller owns the text.
class SecretWipe final
{
public:
    // Every byte of text becomes 0, then the text is emptied.
    static void wipe(std::string& text);
    // Every character becomes code 0; the text keeps its length.
    static void zero(QString& text);
};

// Wipes the named texts when the scope ends, whichever way it ends.
class ScopedSecretWipe final
{
public:
    explicit ScopedSecretWipe(std::string& a) : m_a(&a) {}
    ScopedSecretWipe(std::string& a, std::string& b) : m_a(&a), m_b(&b) {}
    ~ScopedSecretWipe()
    {
        SecretWipe::wipe(*m_a);
        if (m_b)
            SecretWipe::wipe(*m_b);
    }
    ScopedSecretWipe(const ScopedSecretWipe&) = delete;
    ScopedSecretWipe& operator=(const ScopedSecretWipe&) = delete;

private:
    std::string* m_a;
    std::string* m_b = nullptr;
};

} // namespace SecurityNS
