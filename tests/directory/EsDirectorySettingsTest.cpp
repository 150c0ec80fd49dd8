/*
 * Checks that the settings archive reaches the enterprise directory once that is installed as the
 * accessor for enterprise settings. The fixture installs it and raises the global flag, then
 * undoes both. No service is started, so saving and restoring each fail with their own exception.
 */
#include "EsDirectory.h"
#include "Globals.h"
#include "LogCapture.h"
#include "PropertiesArchiveFactory.h"
#include "UserProperties.h"
#include "ZyrEsExceptions.h"

#include <gtest/gtest.h>

using Receiver::EsDirectory;

namespace {

class EnterpriseSettingsSeam : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EsDirectory::installAsEnterpriseSettings();
        Receiver::Globals::isEnterpriseSettings = true;
    }
    void TearDown() override
    {
        Receiver::Globals::isEnterpriseSettings = false;
        // The accessor is process-wide, so it is cleared to keep later tests from reaching the
        // directory.
        Receiver::IEnterpriseSettings::setAccessor(nullptr);
    }
};

} // namespace

TEST_F(EnterpriseSettingsSeam, archive_reaches_the_directory_which_fails_as_an_unreachable_service)
{
    EXPECT_EQ(Receiver::IEnterpriseSettings::instance(), EsDirectory::Instance());
    auto archive =
        Receiver::PropertiesArchiveFactory<ZyrUtilities::QProperty>::createPropertiesArchive(
            "tralvic");
    Receiver::UserProperties table;
    TestSupport::LogCapture log(ZyrUtilities::Log::ERROR);

    // ADD_FAILURE catches a save that returns quietly; the archive must pass the directory's
    // exception through.
    try {
        archive->save(table);
        ADD_FAILURE() << "no exception";
    } catch (const ZyrEs::SetUserSettingsException& e) {
        EXPECT_STREQ(e.what(), "Could not save the users settings!");
    }
    try {
        archive->restoreAllFromArchive(table);
        ADD_FAILURE() << "no exception";
    } catch (const ZyrEs::GetUserSettingsException& e) {
        EXPECT_STREQ(e.what(), "Could not retrieve the users settings!");
    }
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::setSettings Creating an Enterprise Service Session proxy"));
    EXPECT_TRUE(log.contains("ERROR - EsDirectory::getSettings Creating an Enterprise Service Session proxy"));
    // The failed restore must leave the table's value standing.
    EXPECT_EQ(table.getProperty("Tralvic.Audio.IsEnabled")->slotGetValue(), "1");
}
