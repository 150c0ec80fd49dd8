/*
 * Turns text into bytes, hexadecimal digits and scrambled data, and back. The base class does the
 * conversions and funnels text into the byte-vector encrypt and decrypt, which the concrete
 * classes supply; createEncryptDecryptData picks such a class by method name. Wide text has two
 * separate layouts: four bytes per character on the encryption path, but two bytes per character
 * in hexadecimal form. Failures are reported by throwing Exception.
 */
#include "EncryptDecryptData.h"

#include "Exception.h"
#include "LinEncryptDecryptData.h"
#include "XorEncryptDecryptData.h"

namespace ZyrUtilities {

namespace {

const char nibbleToHexLut[] = "0123456789ABCDEF";

// Accepts both letter cases, although the digits written here are upper case. Any other character
// counts as 0 and raises no error.
unsigned char digitValue(unsigned char digit)
{
    if (digit >= '0' && digit <= '9')
        return static_cast<unsigned char>(digit - '0');
    if (digit >= 'A' && digit <= 'F')
        return static_cast<unsigned char>(digit - 'A' + 10);
    if (digit >= 'a' && digit <= 'f')
        return static_cast<unsigned char>(digit - 'a' + 10);
    return 0;
}

// Bytes of text, taking each character by its low 8 bits.
template <class Text>
std::vector<char> unhex(const EncryptDecryptData& data, const Text& text, const char* oddMessage)
{
    // The even length is what keeps text[i + 1] inside the text in the loop below. Empty text
    // passes and gives an empty vector.
    data.throwIfTrue(text.size() % 2 != 0, oddMessage);
    std::vector<char> bytes(text.size() / 2, 0);
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes[i / 2] = static_cast<char>(data.hexToByte(static_cast<unsigned char>(text[i] & 0xFF),
                                                        static_cast<unsigned char>(text[i + 1] & 0xFF)));
    return bytes;
}

} // namespace

IEncryptDecryptData::~IEncryptDecryptData() = default;

// The caller owns the new object. Names are compared exactly, including case, and an unknown one
// throws instead of answering null.
IEncryptDecryptData* createEncryptDecryptData(const std::wstring& method)
{
    if (method == L"CryptProtectData")
        return new LinEncryptDecryptData();
    if (method == L"XOR")
        return new XorEncryptDecryptData();
    throw Exception("ZyrUtilities::createEncryptDecryptData: Invalid parameter.");
}

std::string EncryptDecryptData::toHexString(unsigned char byte) const
{
    // The high nibble comes first: 0x3F becomes "3F".
    return {nibbleToHexLut[byte >> 4], nibbleToHexLut[byte & 0x0F]};
}

std::wstring EncryptDecryptData::toHexWstring(unsigned char byte) const
{
    const std::string digits = toHexString(byte);
    return std::wstring(digits.begin(), digits.end());
}

std::wstring EncryptDecryptData::toHexWstring(wchar_t character) const
{
    // Writes the low 16 bits only, low byte first, so U+20AC becomes "AC20". The casts select the
    // one-byte overload instead of this one.
    const auto code = static_cast<unsigned long>(character);
    return toHexWstring(static_cast<unsigned char>(code & 0xFF)) +
           toHexWstring(static_cast<unsigned char>((code >> 8) & 0xFF));
}

std::string EncryptDecryptData::toHexString(const std::string& text) const
{
    return toHexString(std::vector<char>(text.begin(), text.end()));
}

std::wstring EncryptDecryptData::toHexWstring(const std::wstring& text) const
{
    std::wstring out;
    for (wchar_t character : text)
        out += toHexWstring(character);
    return out;
}

std::string EncryptDecryptData::toHexString(const std::vector<char>& bytes) const
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char byte : bytes)
        out += toHexString(static_cast<unsigned char>(byte));
    return out;
}

std::wstring EncryptDecryptData::toHexWstring(const std::vector<char>& bytes) const
{
    const std::string digits = toHexString(bytes);
    return std::wstring(digits.begin(), digits.end());
}

unsigned char EncryptDecryptData::hexToByte(unsigned char high, unsigned char low) const
{
    // '3' and 'F' give 3 * 16 + 15 = 63. Two digits reach 255 at most, so the remainder never
    // changes the value.
    return static_cast<unsigned char>((digitValue(high) * 16 + digitValue(low)) % 256);
}

std::vector<char> EncryptDecryptData::unhexString(const std::string& text) const
{
    return unhex(*this, text, "EncryptDecryptData::unhexString: s is not a multiple of 2.");
}

std::vector<char> EncryptDecryptData::unhexWstring(const std::wstring& text) const
{
    return unhex(*this, text, "EncryptDecryptData::unhexWstring: s is not a multiple of 2.");
}

std::vector<char> EncryptDecryptData::encrypt(const std::vector<char>&) const
{
    // The base has no cipher of its own; a concrete class must override this and decrypt for the
    // text overloads to work.
    throw Exception("EncryptDecryptData::encrypt: Not implemented.");
}

std::vector<char> EncryptDecryptData::decrypt(const std::vector<char>&) const
{
    throw Exception("EncryptDecryptData::decrypt: Not implemented.");
}

std::vector<char> EncryptDecryptData::encrypt(const std::string& text) const
{
    return encrypt(std::vector<char>(text.begin(), text.end()));
}

std::vector<char> EncryptDecryptData::encrypt(const std::wstring& text) const
{
    // Each character becomes four bytes, lowest first: L'A' is stored as 41 00 00 00 in
    // hexadecimal. decryptToWstring relies on exactly this layout, so the two must change
    // together.
    std::vector<char> bytes;
    bytes.reserve(text.size() * 4);
    for (wchar_t character : text) {
        const auto code = static_cast<unsigned long>(character);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((code >> shift) & 0xFF));
    }
    return encrypt(bytes);
}

std::string EncryptDecryptData::decryptToString(const std::vector<char>& bytes) const
{
    const std::vector<char> clear = decrypt(bytes);
    return std::string(clear.begin(), clear.end());
}

std::wstring EncryptDecryptData::decryptToWstring(const std::vector<char>& bytes) const
{
    const std::vector<char> clear = decrypt(bytes);
    std::wstring out;
    // A trailing group of fewer than 4 bytes is no character and is dropped.
    for (std::size_t i = 0; i + 4 <= clear.size(); i += 4) {
        unsigned long code = 0;
        // Reassembles the character from its lowest byte up. The cast to unsigned char stops a
        // byte of 0x80 or more from being sign-extended and setting all the higher bits of the
        // code.
        for (int k = 0; k < 4; ++k)
            code |= static_cast<unsigned long>(static_cast<unsigned char>(clear[i + k])) << (8 * k);
        out += static_cast<wchar_t>(code);
    }
    return out;
}

// Lets callers state a precondition in one line; it returns normally when the condition is false.
void EncryptDecryptData::throwIfTrue(bool condition, const std::string& message) const
{
    if (condition)
        throw Exception(message);
}

std::vector<char> XorEncryptDecryptData::encrypt(const std::vector<char>& bytes) const
{
    return scramble(bytes, "XorEncryptDecryptData::encrypt: Invalid parameter.");
}

std::vector<char> XorEncryptDecryptData::decrypt(const std::vector<char>& bytes) const
{
    return scramble(bytes, "XorEncryptDecryptData::decrypt: Invalid parameter.");
}

// Applying the same key twice restores the original bytes, which is why encrypt and decrypt share
// this function and differ only in their message. The output is as long as the input, and empty
// input throws.
std::vector<char> XorEncryptDecryptData::scramble(const std::vector<char>& bytes, const char* emptyMessage) const
{
    throwIfTrue(bytes.empty(), emptyMessage);
    std::vector<char> out(bytes);
    for (char& byte : out)
        byte = static_cast<char>(byte ^ key);
    return out;
}

std::vector<char> XorEncryptDecryptData::encrypt(const std::string& text) const
{
    // The base converts the text to bytes. The call has to be qualified, because a plain
    // encrypt(text) would choose this same overload and recurse without end.
    return EncryptDecryptData::encrypt(text);
}

std::vector<char> XorEncryptDecryptData::encrypt(const std::wstring& text) const
{
    return EncryptDecryptData::encrypt(text);
}

std::vector<char> LinEncryptDecryptData::encrypt(const std::vector<char>&) const
{
    throw Exception("LinEncryptDecryptData::encrypt: Not implemented.");
}

std::vector<char> LinEncryptDecryptData::decrypt(const std::vector<char>&) const
{
    throw Exception("LinEncryptDecryptData::decrypt: Not implemented.");
}

std::vector<char> LinEncryptDecryptData::encrypt(const std::string& text) const
{
    // Qualified for the same reason as in the XOR class, with the conversion left to the base.
    return EncryptDecryptData::encrypt(text);
}

std::vector<char> LinEncryptDecryptData::encrypt(const std::wstring& text) const
{
    // The base applies the four-byte layout here too, so wide text is laid out alike for both
    // methods.
    return EncryptDecryptData::encrypt(text);
}

} // namespace ZyrUtilities
