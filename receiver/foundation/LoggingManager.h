#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <string>

namespace ZyrUtilities {
class QProperty;
}

namespace Receiver {

// Binds the Log.* settings of the process-wide settings table to g_logger: reads
// and checks them, opens the log file in roll-over mode, sets the level, and
// follows later changes of the settings. Process-wide through Instance(). GUI
// thread: the slots run there because the settings emit their change signals
// there.
class LoggingManager : public QObject
{
    Q_OBJECT

public:
    // Builds the manager on the first call: it reads the settings and follows
    // them; it does not touch the logger yet.
    static LoggingManager* Instance();
    // Deletes the manager (no lock); the next Instance() builds a new one.
    static void destroy();

    ~LoggingManager() override;

    // Closes the log file, then (file logger on) opens the configured file in
    // roll-over mode and sets the level; emits signalLogSettingsChanged.
    void initLogging();
    void loadProperties();
    void readProperties();
    void enableFileLogger(bool enabled);
    // The file the logger was last given to write (empty while file logging is
    // off): the one file the receiver's own Clear Log may empty.
    const std::string& logfileInUse() const { return m_logfileInUse; }
    // An unknown level name: the setting returns to its default, with two ERROR lines.
    void validateLogLevel(const std::string& name);
    // An unwritable file: the setting returns to its default, with two ERROR lines.
    void validateLogfile(const std::string& path);

signals:
    void signalLogSettingsChanged();

public slots:
    void slotEnableFileLogger(const ZyrUtilities::QProperty& property);
    void slotSetMaxLogfileSize(const ZyrUtilities::QProperty& property);
    void slotSetLogLevel(const ZyrUtilities::QProperty& property);
    void slotSetLogfilePath(const ZyrUtilities::QProperty& property);
    void slotFinalizeLogfilePath();
    void slotReinitializeLogging();

private:
    LoggingManager();

    ZyrUtilities::QProperty& setting(const char* key) const;

    static std::atomic<LoggingManager*> m_instance;
    static QMutex m_mutex;

    int m_maxFileSize = 0;
    bool m_isFileLoggerEnabled = false;
    int m_logLevel = 4;
    std::string m_logfilePath;
    std::string m_logfileInUse;
    QMap<std::string, int> m_logLevels;
};

} // namespace Receiver
