#pragma once

#include "EncryptDecryptData.h"

namespace ZyrUtilities {

// The "XOR" stored-password form: every byte XORed with one fixed key byte. This is
// obfuscation, not protection: anyone with the stored text can read the password.
class XorEncryptDecryptData final : public EncryptDecryptData
{
public:
    // The key byte shared by every writer and reader of "XOR" passwords.
    static const unsigned char key = 0x5A;

    std::vector<char> encrypt(const std::vector<char>& bytes) const override;
    std::vector<char> decrypt(const std::vector<char>& bytes) const override;
    std::vector<char> encrypt(const std::string& text) const override;
    std::vector<char> encrypt(const std::wstring& text) const override;

private:
    // Encrypting and decrypting are the same XOR; an empty input fails with emptyMessage.
    std::vector<char> scramble(const std::vector<char>& bytes, const char* emptyMessage) const;
};

} // namespace ZyrUtilities
