// The security context record with its credentials, and the stored-password scramblers.
#include "Crypto.h"
#include "Exception.h"
#include "IEncryptDecryptData.h"
#include "LogCapture.h"
#include "SecurityContextException.h"
#include "SecurityContextRecord.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace SecurityNS;
using ZyrUtilities::IEncryptDecryptData;

class FixedCrypto final : public Utilities::Crypto
{
public:
    const unsigned char* getCypherText() const override { return m_bytes; }
    std::size_t getCypherTextSize() const override { return sizeof m_bytes; }

private:
    unsigned char m_bytes[3] = {1, 2, 3};
};

// Returns the text of the ZyrUtilities::Exception that action throws, copied before the exception
// is gone. Other exception types pass through and fail the calling test; an action that returns
// normally gives a text that matches none of the expected messages.
std::string thrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ZyrUtilities::Exception& e) {
        return e.what();
    }
    return "nothing thrown";
}

// What the record hands out: its context id, no scrambled password until one is
// set, no group, the default authenticator; a clone carries neither the scrambled
// password nor a duty of its own, but the authenticator. The user's name reaches
// the record only through its log line.
TEST(SecurityContextRecordTest, starts_with_defaults_and_clones_without_secrets)
{
    Ice::Identity identity;
    identity.name = "ctx7";
    SecurityContextRecord record(identity, L"10.0.0.1");
    EXPECT_EQ(record.contextId(), "ctx7");
    EXPECT_EQ(record.getCypherText(), nullptr);
    EXPECT_EQ(record.getCypherTextSize(), 0u);
    EXPECT_FALSE(record.isMemberOfGroup("admins"));
    EXPECT_FALSE(record.isUserAdmin());
    std::string authenticator;
    record.getAuthenticatorId(authenticator);
    EXPECT_EQ(authenticator, "Default");
    {
        TestSupport::LogCapture log;
        record.assignUser(QStringLiteral("alice"));
        EXPECT_TRUE(log.contains("DEBUG - UserCredentials::setUsername - username = alice"));
    }

    record.setCrypto(std::make_shared<FixedCrypto>());
    record.setAuthenticated();
    record.setAuthenticatorId("plugin");
    EXPECT_EQ(record.getCypherTextSize(), 3u);
    // clone() hands back a raw pointer, which the unique_ptr takes over. The scrambled password
    // was set before this, so the null and 0 below show that cloning drops it.
    std::unique_ptr<SecurityContextRecord> clone(record.clone());
    EXPECT_EQ(clone->contextId(), "ctx7");
    EXPECT_EQ(clone->getCypherText(), nullptr);
    EXPECT_EQ(clone->getCypherTextSize(), 0u);
    clone->getAuthenticatorId(authenticator);
    EXPECT_EQ(authenticator, "plugin");
    EXPECT_EQ(record.getCypherTextSize(), 3u) << "the source keeps its own";
}

// Zeroing overwrites the record's own text: the caller's string, which the record
// shared, keeps the password; the scrambled one goes.
TEST(SecurityContextRecordTest, zeroing_drops_the_scrambled_password_and_leaves_the_callers_text)
{
    SecurityContextRecord record(Ice::Identity(), L"");
    const QString given = QStringLiteral("8chars!!");
    record.setClearPassword(given);
    record.setCrypto(std::make_shared<FixedCrypto>());
    // Cloned while the source still holds its scrambled password, so the clone's size of 0 at the
    // end comes from the cloning and not from the zeroing.
    std::unique_ptr<SecurityContextRecord> clone(record.clone());
    record.zeroPasswords();
    EXPECT_EQ(given, QStringLiteral("8chars!!"));
    EXPECT_EQ(record.getCypherText(), nullptr);
    EXPECT_EQ(record.getCypherTextSize(), 0u);
    EXPECT_EQ(clone->getCypherTextSize(), 0u);
}

TEST(SecurityContextRecordTest, checks_throw_with_id_0_and_closing_without_a_receiver_is_silent)
{
    EXPECT_NO_THROW(SecurityContextRecord::throwIfTrue(false, "no"));
    try {
        SecurityContextRecord::throwIfTrue(true, "bad record");
        FAIL();
    } catch (const SecurityContextException& e) {
        EXPECT_STREQ(e.what(), "bad record");
        EXPECT_EQ(e.getErrorId(), 0);
    }
    // Held by a plain pointer because the delete is itself the step under test: closing is
    // enabled, but the record was never given a receiver.
    auto* record = new SecurityContextRecord(Ice::Identity(), L"");
    record->enableCloseConnectionToReceiver();
    EXPECT_NO_THROW(delete record);
}

// Both scramblers come from the factory by method name, and each test gets a fresh pair.
class ScramblerTest : public ::testing::Test
{
protected:
    std::unique_ptr<IEncryptDecryptData> xorData{ZyrUtilities::createEncryptDecryptData(L"XOR")};
    std::unique_ptr<IEncryptDecryptData> linData{ZyrUtilities::createEncryptDecryptData(L"CryptProtectData")};
};

TEST_F(ScramblerTest, writes_and_reads_hexadecimal_forms)
{
    EXPECT_EQ(xorData->toHexString(static_cast<unsigned char>(10)), "0A");
    EXPECT_EQ(xorData->toHexString(static_cast<unsigned char>(255)), "FF");
    // The low byte is written first: 0x1234 gives 34, then 12. Only 16 bits of a character are
    // written, so 0x12345 loses its leading 1 and 0x2345 becomes 4523.
    EXPECT_EQ(xorData->toHexWstring(static_cast<wchar_t>(0x1234)), L"3412");
    EXPECT_EQ(xorData->toHexWstring(static_cast<wchar_t>(0x12345)), L"4523");
    EXPECT_EQ(xorData->toHexWstring(std::wstring(L"\x1234\x0041")), L"34124100");
    // 0xAB is negative where char is signed; it must still come out as two digits, without sign
    // extension.
    EXPECT_EQ(xorData->toHexString(std::string("\x01\xAB", 2)), "01AB");
    EXPECT_EQ(xorData->unhexString("0a"), std::vector<char>{10});
    EXPECT_EQ(xorData->unhexString("0A"), std::vector<char>{10});
    // A character that is no hexadecimal digit is not refused but counts as 0: 4 * 16 + 0 = 64.
    // Only an odd length throws.
    EXPECT_EQ(xorData->unhexString("4g"), std::vector<char>{64});
    EXPECT_TRUE(xorData->unhexString("").empty());
    EXPECT_EQ(thrownMessage([&] { xorData->unhexString("ABC"); }),
              "EncryptDecryptData::unhexString: s is not a multiple of 2.");
    EXPECT_EQ(thrownMessage([&] { xorData->unhexWstring(L"ABC"); }),
              "EncryptDecryptData::unhexWstring: s is not a multiple of 2.");

    // Every byte value once, so that zero and the values above 127 are shown to survive both the
    // narrow and the wide form.
    std::vector<char> all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(xorData->unhexString(xorData->toHexString(all)), all);
    EXPECT_EQ(xorData->unhexWstring(xorData->toHexWstring(all)), all);
}

TEST_F(ScramblerTest, xor_round_trips_and_reads_a_stored_password)
{
    // The zero byte in the middle would cut the data short if it were handled as a C string.
    const std::vector<char> bytes = {'a', '\0', static_cast<char>(0xFF)};
    EXPECT_EQ(xorData->decrypt(xorData->encrypt(bytes)), bytes);
    EXPECT_NE(xorData->encrypt(bytes), bytes);
    EXPECT_EQ(xorData->decryptToString(xorData->encrypt(std::string("pass word"))), "pass word");
    // U+1F600 does not fit in 16 bits, so this would fail if characters were cut down as
    // toHexWstring cuts them.
    EXPECT_EQ(xorData->decryptToWstring(xorData->encrypt(std::wstring(L"p\x00E9\x1F600"))), L"p\x00E9\x1F600");

    // The stored form is scrambled first and written as hexadecimal second, so reading undoes the
    // hexadecimal first.
    const std::string stored = xorData->toHexString(xorData->encrypt(std::string("s3cret")));
    EXPECT_EQ(xorData->decryptToString(xorData->unhexString(stored)), "s3cret");
    // unhexString accepts an empty text and returns no bytes; it is decrypt that then refuses
    // them. Encrypting an empty string is refused as well, so an empty password has no stored form
    // here.
    EXPECT_EQ(thrownMessage([&] { xorData->decryptToString(xorData->unhexString("")); }),
              "XorEncryptDecryptData::decrypt: Invalid parameter.");
    EXPECT_EQ(thrownMessage([&] { xorData->encrypt(std::string()); }),
              "XorEncryptDecryptData::encrypt: Invalid parameter.");
}

// Creating the protected scrambler succeeds in the fixture; the failure comes only when it is
// used, and for empty input too the message is the same.
TEST_F(ScramblerTest, protected_form_always_fails_and_unknown_methods_are_refused)
{
    EXPECT_EQ(thrownMessage([&] { linData->encrypt(std::vector<char>{'x'}); }),
              "LinEncryptDecryptData::encrypt: Not implemented.");
    EXPECT_EQ(thrownMessage([&] { linData->encrypt(std::string()); }),
              "LinEncryptDecryptData::encrypt: Not implemented.");
    EXPECT_EQ(thrownMessage([&] { linData->decryptToString(std::vector<char>{'x'}); }),
              "LinEncryptDecryptData::decrypt: Not implemented.");
    // Method names are matched with their case: XOR is known, xor is not.
    EXPECT_EQ(thrownMessage([] { ZyrUtilities::createEncryptDecryptData(L"xor"); }),
              "ZyrUtilities::createEncryptDecryptData: Invalid parameter.");
}

} // namespace
