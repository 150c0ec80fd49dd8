#pragma once

#include "EncryptDecryptData.h"

namespace ZyrUtilities {

// The "Encrypted" stored-password form, which needs a platform facility this system
// does not have: both byte operations always fail.
class LinEncryptDecryptData final : public EncryptDecryptData
{
public:
    std::vector<char> encrypt(const std::vector<char>& bytes) const override;
    std::vector<char> decrypt(const std::vector<char>& bytes) const override;
    std::vector<char> encrypt(const std::string& text) const override;
    std::vector<char> encrypt(const std::wstring& text) const override;
};

} // namespace ZyrUtilities
