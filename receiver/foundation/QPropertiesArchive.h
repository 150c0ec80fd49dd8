/*
 * Copies setting values between a settings table and a QSettings store. The table-wide save and
 * restore call open() to build the key prefix, then pass the entries one by one to the
 * single-setting overloads. Restoring writes through slotSetValue, so a refused value is logged
 * and the loop goes on with the next setting. restoreAllFromArchive works the other way round: it
 * walks the stored keys and offers each to the table by name.
 */
#pragma once

#include "Logger.h"
#include "PropertiesArchive.h"
#include "PropertyException.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace ZyrUtilities {

// The user archive: the settings in Qt's QSettings store of the organisation
// "Ostrel" and the application m_name ("tralvic"), in one group named after the
// archive. Each operation opens its own QSettings object; Qt writes the store
// when that object goes away. GUI thread only.
template <class T>
class QPropertiesArchive final : public PropertiesArchive<T>
{
public:
    static constexpr const char* Organisation = "Ostrel";

    QPropertiesArchive(const std::string& name, bool isUserScope)
        : PropertiesArchive<T>(name, isUserScope)
    {
    }
    ~QPropertiesArchive() override { close(); }

    void save(const T& property) override
    {
        if (!property.isSaved())
            return;
        try {
            auto store = settings();
            store->setValue(key(property), QString::fromUtf8(property.valueText().c_str()));
        } catch (const InvalidDataException& e) {
            ZLOG_ERROR("QPropertiesArchive<T>::save " << e.what());
        }
    }

    void restore(T& property) override
    {
        try {
            auto store = settings();
            // The current value serves as the fallback: for a key the store lacks, the setting is
            // offered its own text back and stays as it is.
            const QString text =
                store->value(key(property), QString::fromUtf8(property.valueText().c_str()))
                    .toString();
            property.slotSetValue(text);
        } catch (const InvalidDataException& e) {
            ZLOG_ERROR(e.what());
        }
    }

    void save(const Properties<T>& table) override
    {
        open();
        for (const auto& entry : table)
            save(*entry.second);
        close();
    }

    void restore(Properties<T>& table) override
    {
        open();
        for (auto& entry : table)
            restore(*entry.second);
        close();
    }

    void restoreAllFromArchive(Properties<T>& table) override
    {
        open();
        auto store = settings();
        // Inside the group the keys are relative, so a stored "tralvic/x" is listed as "x", the
        // plain name setProperty expects. childKeys() lists direct keys only, not those of nested
        // groups.
        store->beginGroup(QString::fromUtf8(this->m_group.c_str()));
        const QStringList keys = store->childKeys();
        for (const QString& rawKey : keys) {
            const QString key = rawKey.trimmed();
            const std::string name = key.toUtf8().toStdString();
            if (!store->contains(key)) {
                ZLOG_ERROR("QPropertiesArchive::restoreAllFromArchive failed archive read for key "
                           << utf8(name));
                continue;
            }
            const std::string value = store->value(key).toString().toUtf8().toStdString();
            try {
                table.setProperty(name, value);
            } catch (const InvalidDataException&) {
                ZLOG_ERROR("QPropertiesArchive::restoreAllFromArchive failed archive read for key "
                           << utf8(name));
            }
        }
        store->endGroup();
        close();
    }

    // Must run before key() is used: with m_name "tralvic" a setting "x" is stored under
    // "tralvic/x", but under the bare "x" while m_group is still empty. close() leaves the prefix
    // in place.
    void open() override { this->m_group = this->m_name + "/"; }
    void close() override {}

private:
    std::unique_ptr<QSettings> settings() const
    {
        // A fresh object for each call; its destructor flushes pending changes. Qt's fallback
        // lookup stays on, so in user scope a key missing from the user's store is also searched
        // in the organisation-wide and system-wide ones.
        return std::make_unique<QSettings>(
            this->m_isUserScope ? QSettings::UserScope : QSettings::SystemScope,
            QString::fromLatin1(Organisation), QString::fromUtf8(this->m_name.c_str()));
    }

    QString key(const T& property) const
    {
        return QString::fromUtf8((this->m_group + property.getId()).c_str());
    }
};

} // namespace ZyrUtilities
