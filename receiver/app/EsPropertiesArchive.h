#pragma once

#include "EsDirectory.h"
#include "Logger.h"
#include "PropertiesArchive.h"
#include "PropertyException.h"
#include "SettingKeys.h"
#include "UserProperties.h"

#include <QString>

namespace Receiver {

// The enterprise archive: the user's settings as a dictionary of full name and text
// kept by the enterprise directory service, reached through the process-wide
// enterprise directory (EsDirectory::Instance()). Failures of the service reach the
// caller; a value the table refuses is logged and skipped. The settings that name a
// program or a local path (the browser, the log file, the plug-in folder, the
// enterprise directory's own SSL files) are never taken from the service: its answer is outside input. GUI thread only; every
// call blocks until the service answers.
template <class T>
class EsPropertiesArchive final : public ZyrUtilities::PropertiesArchive<T>
{
public:
    using Dictionary = EsDirectory::Dictionary;

    EsPropertiesArchive(const std::string& name, bool isUserScope)
        : ZyrUtilities::PropertiesArchive<T>(name, isUserScope)
    {
    }
    ~EsPropertiesArchive() override { close(); }

    void save(const T& property) override
    {
        if (!property.isSaved())
            return;
        Dictionary settings{{property.getId(), property.valueText()}};
        EsDirectory::Instance()->setSettings(settings);
    }

    void restore(T& property) override
    {
        if (isLocalOnly(property.getId()))
            return;
        Dictionary request{{property.getId(), property.defaultValueText()}};
        const Dictionary answer = EsDirectory::Instance()->getSettings(request);
        for (const auto& entry : answer) {
            std::string value = entry.second;
            if (property.getType() == ZyrUtilities::Property::Bool)
                value = yesNoToDigit(value);
            try {
                property.slotSetValue(value);
            } catch (const ZyrUtilities::InvalidDataException& e) {
                ZLOG_ERROR("EsPropertiesArchive<T>::restore " << e.what());
            }
        }
    }

    // Sends the settings whose saved flag is set; also an empty dictionary.
    void save(const ZyrUtilities::Properties<T>& table) override
    {
        Dictionary settings;
        for (const auto& entry : table) {
            if (entry.second->isSaved())
                settings[entry.first] = entry.second->valueText();
        }
        EsDirectory::Instance()->setSettings(settings);
    }

    void restore(ZyrUtilities::Properties<T>& table) override
    {
        Dictionary request;
        for (const auto& entry : table)
            request[entry.first] = entry.second->defaultValueText();
        const Dictionary answer = EsDirectory::Instance()->getSettings(request);
        for (const auto& entry : answer) {
            if (isLocalOnly(entry.first)) {
                // The service keeps what the last save sent, so this comes back
                // on every run: a debug note, not an error.
                ZLOG_DEBUG("EsPropertiesArchive<T>::restore refused " << ZyrUtilities::utf8(entry.first));
                continue;
            }
            std::string value = entry.second;
            if (entry.first.find(".Is") != std::string::npos)
                value = yesNoToDigit(value);
            try {
                table.setProperty(entry.first, value);
            } catch (const ZyrUtilities::InvalidDataException& e) {
                ZLOG_ERROR("EsPropertiesArchive<T>::restore " << e.what());
            }
        }
    }

    void restoreAllFromArchive(ZyrUtilities::Properties<T>& table) override { restore(table); }

    // Reads back the one setting of that full name, if the table has it.
    void restore(ZyrUtilities::Properties<T>& table, const std::string& name)
    {
        open();
        if (T* property = table.getProperty(name))
            restore(*property);
        close();
    }

    void open() override {}
    void close() override {}

    // A text that begins with "yes", "Yes" or "YES" becomes "1"; otherwise one that
    // begins with "no", "No" or "NO" becomes "0"; anything else is unchanged.
    static std::string yesNoToDigit(const std::string& value)
    {
        for (const char* yes : {"yes", "Yes", "YES"}) {
            if (value.rfind(yes, 0) == 0)
                return "1";
        }
        for (const char* no : {"no", "No", "NO"}) {
            if (value.rfind(no, 0) == 0)
                return "0";
        }
        return value;
    }

    // True for the settings that only the local user may set: they name a program
    // to start, a path to create, roll over or load code from, or the files that
    // decide whom the enterprise directory trusts.
    static bool isLocalOnly(const std::string& name)
    {
        for (const char* key : {Keys::BrowserName, Keys::LogFilename, Keys::PluginsDirectory,
                                Keys::EnterpriseDirectoryCertAuthFile, Keys::EnterpriseDirectoryCertFile,
                                Keys::EnterpriseDirectoryKeyFile}) {
            if (name == UserProperties::fullName(key))
                return true;
        }
        return false;
    }
};

} // namespace Receiver
