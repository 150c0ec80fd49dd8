// Feeds arbitrary stored-password text to the "XOR" reader as the UI director runs
// it (hexadecimal text, then the XOR scramble), in its narrow and wide forms.
#include "Exception.h"
#include "IEncryptDecryptData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<ZyrUtilities::IEncryptDecryptData> scrambler(
        ZyrUtilities::createEncryptDecryptData(L"XOR"));
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const std::string password = scrambler->decryptToString(scrambler->unhexString(text));
        if (scrambler->toHexString(scrambler->encrypt(password)).size() != (text.size() / 2) * 2)
            __builtin_trap();
    } catch (const ZyrUtilities::Exception&) {
        // Odd lengths and empty texts are refused.
    }
    try {
        scrambler->decryptToWstring(scrambler->unhexWstring(std::wstring(text.begin(), text.end())));
    } catch (const ZyrUtilities::Exception&) {
    }
    return 0;
}
