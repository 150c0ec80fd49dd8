#pragma once

#include <string>
#include <vector>

namespace ZyrUtilities {

// A scrambler of stored passwords and its hexadecimal text forms. Objects hold no
// state: any thread, shared freely. Every failure is a ZyrUtilities::Exception.
// Made by createEncryptDecryptData; the caller owns and deletes it.
class IEncryptDecryptData
{
public:
    virtual ~IEncryptDecryptData();

    virtual std::string toHexString(unsigned char byte) const = 0;
    virtual std::wstring toHexWstring(unsigned char byte) const = 0;
    // Four digits of the low 16 bits, low byte first.
    virtual std::wstring toHexWstring(wchar_t character) const = 0;
    virtual std::string toHexString(const std::string& text) const = 0;
    virtual std::wstring toHexWstring(const std::wstring& text) const = 0;
    virtual std::string toHexString(const std::vector<char>& bytes) const = 0;
    virtual std::wstring toHexWstring(const std::vector<char>& bytes) const = 0;
    // A non-hexadecimal digit counts as 0.
    virtual unsigned char hexToByte(unsigned char high, unsigned char low) const = 0;
    // Fails on an odd length.
    virtual std::vector<char> unhexString(const std::string& text) const = 0;
    virtual std::vector<char> unhexWstring(const std::wstring& text) const = 0;
    virtual std::vector<char> encrypt(const std::vector<char>& bytes) const = 0;
    virtual std::vector<char> decrypt(const std::vector<char>& bytes) const = 0;
    virtual std::vector<char> encrypt(const std::string& text) const = 0;
    // Four bytes per character, least significant first.
    virtual std::vector<char> encrypt(const std::wstring& text) const = 0;
    virtual std::string decryptToString(const std::vector<char>& bytes) const = 0;
    virtual std::wstring decryptToWstring(const std::vector<char>& bytes) const = 0;
};

// "XOR" gives an XorEncryptDecryptData, "CryptProtectData" a LinEncryptDecryptData;
// any other name throws ZyrUtilities::Exception.
IEncryptDecryptData* createEncryptDecryptData(const std::wstring& method);

} // namespace ZyrUtilities
