/*
 * Checks proposed values for two settings, the browser and the log file, and returns the reason
 * for a refusal or an empty string for acceptance. refusal() picks the check by the setting's full
 * name and accepts other names unchecked. The answer reflects the file system, PATH and home
 * directory at the time of the call.
 */
#include "AutomationSettingCheck.h"

#include "SettingKeys.h"
#include "UserProperties.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace ZyrTralvic {

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    // Links are followed, and a directory fails even with its execute bit set.
    return info.isFile() && info.isExecutable();
}

std::string browserRefusal(const QString& browser)
{
    // An empty name is accepted.
    if (browser.isEmpty())
        return std::string();
    if (browser.contains(QLatin1Char('/'))) {
        if (!QDir::isAbsolutePath(browser))
            return "a browser given by path needs an absolute path";
        return isExecutableFile(browser) ? std::string() : "the browser is not an executable file";
    }
    const char* path = std::getenv("PATH");
    const QStringList directories =
        QString::fromLocal8Bit(path ? path : "").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& directory : directories) {
        // With PATH "/usr/bin:tools" only /usr/bin is searched: a relative entry would depend on
        // the working directory.
        if (QDir::isAbsolutePath(directory) &&
            isExecutableFile(directory + QLatin1Char('/') + browser))
            return std::string();
    }
    return "no executable file of that name on PATH";
}

// Whether path, after cleaning, lies inside folder (both absolute and clean).
bool isInside(const QString& path, const QString& folder)
{
    // The added slash keeps /home/u2/a.log from counting as inside /home/u.
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// The path with its deepest existing ancestor (or itself) resolved through links.
QString resolved(const QString& cleanPath)
{
    QString existing = cleanPath;
    QString rest;
    // For /home/u/new/a.log with only /home/u existing, rest grows from "a.log" to "new/a.log".
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        const QFileInfo info(existing);
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + rest;
        existing = info.path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest);
}

std::string logFileRefusal(const QString& file)
{
    if (!QDir::isAbsolutePath(file))
        return "the log file needs an absolute path";
    const QString home = QDir(QDir::homePath()).canonicalPath();
    if (home.isEmpty() || home == QLatin1String("/"))
        return "no home directory to keep the log file in";
    // Links are resolved before the comparison, as they are in home, so a link under home that
    // leads elsewhere is judged by its target.
    const QString place = resolved(QDir::cleanPath(file));
    if (place.isEmpty() || !isInside(place, home))
        return "the log file must lie under the user's home directory";
    // A file that does not exist yet passes.
    if (QFileInfo(place).isDir())
        return "the log file is a directory";
    return std::string();
}

} // namespace

std::string AutomationSettingCheck::refusal(const std::string& name, const std::string& value)
{
    const QString text = QString::fromUtf8(value.c_str(), static_cast<int>(value.size()));
    if (name == Receiver::UserProperties::fullName(Receiver::Keys::BrowserName))
        return browserRefusal(text);
    if (name == Receiver::UserProperties::fullName(Receiver::Keys::LogFilename))
        return logFileRefusal(text);
    return std::string();
}

} // namespace ZyrTralvic
