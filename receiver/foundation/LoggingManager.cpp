/*
 * Turns the log settings into the state of g_logger. readProperties checks the values and copies
 * them into members, and initLogging alone hands those members to the logger, so a changed member
 * has no effect until it runs. The slots do the same for single settings, except that the file
 * name's slot only stores the path and leaves the reopening to a later initLogging. A file name or
 * level that fails its check in readProperties is replaced by the setting's default and reported
 * through the logger itself.
 */
#include "LoggingManager.h"

#include "Logger.h"
#include "PropertyException.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <QFile>

namespace Receiver {

using ZyrUtilities::QProperty;
using ZyrUtilities::utf8;

std::atomic<LoggingManager*> LoggingManager::m_instance{nullptr};
QMutex LoggingManager::m_mutex;

LoggingManager* LoggingManager::Instance()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished object. The second load, under the mutex, keeps two first callers from
    // building two managers.
    LoggingManager* manager = m_instance.load(std::memory_order_acquire);
    if (manager)
        return manager;
    QMutexLocker guard(&m_mutex);
    manager = m_instance.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new LoggingManager;
        m_instance.store(manager, std::memory_order_release);
    }
    return manager;
}

void LoggingManager::destroy()
{
    delete m_instance.exchange(nullptr);
}

LoggingManager::LoggingManager()
{
    // Filled before readProperties runs, which would otherwise find every level name unknown.
    m_logLevels["DEBUG"] = ZyrUtilities::Log::DEBUG;
    m_logLevels["INFO"] = ZyrUtilities::Log::INFO;
    m_logLevels["WARN"] = ZyrUtilities::Log::WARN;
    m_logLevels["ERROR"] = ZyrUtilities::Log::ERROR;
    m_logLevels["FATAL"] = ZyrUtilities::Log::FATAL;

    readProperties();

    // Connected after the reading, so a default put back by its checks does not call the slots
    // during construction.
    connect(&setting(Keys::LogIsFileLoggerEnabled), &QProperty::signalModified, this,
            &LoggingManager::slotEnableFileLogger);
    connect(&setting(Keys::LogFilename), &QProperty::signalModified, this,
            &LoggingManager::slotSetLogfilePath);
    connect(&setting(Keys::LogMaxFileSize), &QProperty::signalModified, this,
            &LoggingManager::slotSetMaxLogfileSize);
    connect(&setting(Keys::LogLevel), &QProperty::signalModified, this,
            &LoggingManager::slotSetLogLevel);
}

LoggingManager::~LoggingManager() = default;

QProperty& LoggingManager::setting(const char* key) const
{
    QProperty* property =
        ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(UserProperties::fullName(key));
    if (!property)
        throw ZyrUtilities::PropertyException("LoggingManager: missing setting " +
                                              UserProperties::fullName(key));
    return *property;
}

void LoggingManager::initLogging()
{
    // One step from the old file to the new: the program's other threads go on
    // writing meanwhile, and a line of theirs must not fall between a close and an open.
    m_logfileInUse = m_isFileLoggerEnabled ? m_logfilePath : std::string();
    if (m_isFileLoggerEnabled) {
        g_logger.setFile(m_logfilePath.c_str(), ZyrUtilities::Log::ROLLING, m_maxFileSize);
        // Set only while file logging is on; switching it off leaves the logger's level as it was.
        g_logger.setLevel(m_logLevel);
    } else {
        g_logger.setFile(nullptr, ZyrUtilities::Log::APPEND, 1024);
    }
    emit signalLogSettingsChanged();
}

void LoggingManager::loadProperties()
{
    readProperties();
    initLogging();
}

void LoggingManager::readProperties()
{
    validateLogfile(setting(Keys::LogFilename).slotGetValue());
    validateLogLevel(setting(Keys::LogLevel).slotGetValue());
    m_isFileLoggerEnabled = setting(Keys::LogIsFileLoggerEnabled).slotGetValueAsBool();
    m_maxFileSize = setting(Keys::LogMaxFileSize).slotGetValueAsInt();
    // Fetched again after the checks, which may have replaced a bad name. Names match by case, so
    // "info" counts as unknown.
    m_logLevel = m_logLevels.value(setting(Keys::LogLevel).slotGetValue(), ZyrUtilities::Log::INFO);
    m_logfilePath = setting(Keys::LogFilename).slotGetValue();
}

void LoggingManager::enableFileLogger(bool enabled)
{
    m_isFileLoggerEnabled = enabled;
    initLogging();
}

void LoggingManager::validateLogLevel(const std::string& name)
{
    if (m_logLevels.contains(name))
        return;
    QProperty& level = setting(Keys::LogLevel);
    std::string defaultLevel = level.slotGetDefaultValue();
    m_logLevel = m_logLevels.value(defaultLevel, ZyrUtilities::Log::INFO);
    level.slotSetValue(defaultLevel);
    ZLOG_ERROR("LoggingManager::validateLogLevel: invalid log level specified: " << utf8(name));
    ZLOG_ERROR("    using default log level: " << utf8(defaultLevel));
}

void LoggingManager::validateLogfile(const std::string& requested)
{
    const std::string path = requested; // may be m_logfilePath itself, which changes below
    QFile file(QString::fromUtf8(path.c_str()));
    // Opening for reading and writing creates a missing file and keeps an existing one's content,
    // so the check costs no log lines.
    if (file.open(QIODevice::ReadWrite)) {
        file.close();
        return;
    }
    QProperty& filename = setting(Keys::LogFilename);
    m_logfilePath = filename.slotGetDefaultValue();
    filename.slotSetValue(m_logfilePath);
    // Switches to the default file first, so that with file logging on the two lines below land
    // there.
    initLogging();
    ZLOG_ERROR("LoggingManager::validateLogfile: unable to write to logfile " << utf8(path));
    ZLOG_ERROR("    using default logfile : " << utf8(m_logfilePath));
}

void LoggingManager::slotEnableFileLogger(const QProperty& property)
{
    m_isFileLoggerEnabled = property.slotGetValueAsBool();
    initLogging();
}

void LoggingManager::slotSetMaxLogfileSize(const QProperty& property)
{
    m_maxFileSize = property.slotGetValueAsInt();
    // Reopening measures the file against the new limit: a 3000 KB log rolls at once when the
    // limit drops to 2048.
    initLogging();
}

void LoggingManager::slotSetLogLevel(const QProperty& property)
{
    const std::string name = property.slotGetValue();
    // An unknown name leaves the level and the logger unchanged, and the setting is not reset
    // here.
    if (!m_logLevels.contains(name))
        return;
    m_logLevel = m_logLevels.value(name);
    initLogging();
}

void LoggingManager::slotSetLogfilePath(const QProperty& property)
{
    m_logfilePath = property.slotGetValue();
}

void LoggingManager::slotFinalizeLogfilePath()
{
    // A writable path is only checked here and is opened by the next initLogging, for example
    // through slotReinitializeLogging; an unwritable one falls back to the default at once.
    validateLogfile(m_logfilePath);
}

void LoggingManager::slotReinitializeLogging()
{
    initLogging();
}

} // namespace Receiver
