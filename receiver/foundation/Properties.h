#pragma once

#include "Logger.h"
#include "Property.h"
#include "PropertyException.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include <unistd.h>

namespace ZyrUtilities {

// The table of named settings: full name -> setting, which the table owns.
// It reads settings files of name=value lines, applies name=value arguments (and
// hands back the others), writes every setting to a file and parses one text.
// The receiver's one table is Receiver::UserProperties (the catalogue), which
// overrides setProperty and parseProperty.
// Threads: built and filled on the GUI thread at start-up. After that, look names
// up with getProperty(), which takes the table lock that add() and remove() take;
// the std::map interface itself is unguarded and is for start-up and tests.
template <class T>
class Properties : public std::map<std::string, T*>
{
public:
    using Map = std::map<std::string, T*>;

    Properties() = default;
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    // Deletes every setting of the table.
    virtual ~Properties()
    {
        ZLOG_DEBUG("Properties::dtor - delete all properties");
        for (auto& entry : *this)
            delete entry.second;
        Map::clear();
    }

    // Puts the setting under its name; the table owns it from now on. A setting of
    // the same name is replaced (and not deleted: its owner keeps it).
    virtual void add(T* property)
    {
        std::lock_guard<std::recursive_mutex> guard(m_tableLock);
        (*this)[property->getId()] = property;
    }

    // Removes the entry of the setting's name; the caller owns the setting now.
    // A name that is not in the table is ignored.
    virtual void remove(T* property)
    {
        std::lock_guard<std::recursive_mutex> guard(m_tableLock);
        Map::erase(property->getId());
    }

    // Applies every line of a UTF-8 settings file through parseProperty. A missing
    // file is logged; a file that cannot be opened is ignored. Only a regular file
    // is read: a pipe or a device would hold the caller (the start-up, or an
    // automation dispatch thread) for good; one is logged and ignored. Lines are
    // read whole, however long.
    virtual void load(const std::string& path)
    {
        if (!QFileInfo::exists(QString::fromUtf8(path.c_str()))) {
            ZLOG_ERROR("Properties::load - config file " << utf8(path) << " doesn't exist");
            return;
        }
        RegularFileRefusal refusal;
        const int fd = openRegularFile(path, refusal);
        if (refusal == RegularFileRefusal::NotRegular)
            ZLOG_ERROR("Properties::load - config file " << utf8(path) << " is not a regular file");
        QFile file;
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            if (line.isEmpty())
                return; // a read error ends the load
            if (line.endsWith('\n'))
                line.chop(1);
            parseProperty(QString::fromUtf8(line.constData()));
        }
    }

    // Writes "name=value\n" for every setting, in name order, whatever its saved
    // flag. A file that cannot be opened is not written and not reported.
    virtual void save(const std::string& path)
    {
        std::ofstream out(path, std::ios::trunc);
        if (!out)
            return;
        for (const auto& entry : *this)
            out << entry.second->getId() << "=" << entry.second->valueText() << "\n";
    }

    // Applies the arguments that are settings and moves them behind the others:
    // afterwards argv[0..argc-1] are the arguments that are no settings, in order.
    virtual void parsePropertiesInArgs(int& argc, char** argv)
    {
        const QStringList kept = parseCommandLineProperties(argsToStringList(argc, argv));
        stringListToArgs(kept, argc, argv);
    }

    // Applies each text that is a setting; returns the others in their order.
    virtual QStringList parseCommandLineProperties(const QStringList& texts)
    {
        QStringList kept;
        for (const QString& text : texts) {
            if (!parseProperty(text))
                kept.append(text);
        }
        return kept;
    }

    // Applies the text name "=" value; returns parseProperty's result.
    virtual bool setProperty(std::string name, std::string value)
    {
        return parseProperty(QString::fromLatin1((name + "=" + value).c_str()));
    }

    // Applies one "[-]name[=value]" text to a setting of the table; true when the
    // text named one (also when its value was refused and logged).
    virtual bool parseProperty(const QString& input)
    {
        QString text;
        if (!settingText(input, text))
            return false;
        const QStringList parts = text.split(QLatin1Char('='), Qt::KeepEmptyParts);
        std::string name;
        std::string value;
        T* property = nullptr;
        if (parts.size() == 1) {
            name = withoutWhiteSpace(parts[0]).toUtf8().toStdString();
            property = getProperty(name);
            if (!property)
                return false;
            const Property::Type type = property->getType();
            value = (type == Property::Bool || type == Property::Int || type == Property::IntList)
                        ? "0"
                        : "";
        } else {
            name = parts[0].trimmed().toUtf8().toStdString();
            value = parts[1].trimmed().toUtf8().toStdString();
            property = getProperty(name);
            if (!property)
                return false;
        }
        if (Property::isValidText(property->getType(), value)) {
            property->setValueTextQuietly(value);
        } else {
            ZLOG_ERROR("Properties<T>::parseProperty: " << InvalidDataException().what());
        }
        return true;
    }

    // The setting of that full name, or null; adds nothing. Any thread.
    T* getProperty(const std::string& name) const
    {
        std::lock_guard<std::recursive_mutex> guard(m_tableLock);
        auto it = Map::find(name);
        return it == Map::end() ? nullptr : it->second;
    }

    // One entry per argument, argv[0] included, each as Latin-1 text.
    static QStringList argsToStringList(int argc, char** argv)
    {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list.append(QString::fromLatin1(argv[i]));
        return list;
    }

    // Moves every argument that no kept text contains behind the kept ones,
    // keeping both groups in order, and sets argc to the number of kept ones.
    static void stringListToArgs(const QStringList& kept, int& argc, char** argv)
    {
        int i = 0;
        while (i < argc) {
            if (isKept(kept, QString::fromLatin1(argv[i]))) {
                ++i;
                continue;
            }
            char* consumed = argv[i];
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            argv[argc - 1] = consumed;
            --argc;
        }
    }

protected:
    // An argument stays when one of the kept texts contains it.
    static bool isKept(const QStringList& kept, const QString& argument)
    {
        for (const QString& text : kept) {
            if (text.contains(argument))
                return true;
        }
        return false;
    }

    // The common start of every text parser: trims the text and drops one leading
    // "-". False for an empty text and a comment ("#"), which are no settings.
    static bool settingText(const QString& input, QString& text)
    {
        text = input.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            return false;
        if (text.startsWith(QLatin1Char('-')))
            text.remove(0, 1);
        return true;
    }

    mutable std::recursive_mutex m_tableLock;

private:
    static QString withoutWhiteSpace(const QString& text)
    {
        QString result;
        for (const QChar c : text) {
            if (!c.isSpace())
                result.append(c);
        }
        return result;
    }
};

} // namespace ZyrUtilities
