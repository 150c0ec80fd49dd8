#include "FileViewer.h"

#include "FileViewerException.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdlib>

namespace ZyrUtilities {

namespace {

// The receiver blocks the termination signals in every thread so that one
// handler thread takes them; a viewer it starts must not inherit that, or it
// could no longer be ended with Ctrl-C or kill.
class ViewerProcess final : public QProcess
{
protected:
    void setupChildProcess() override
    {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    }
};

// The PATH search of a browser's name: the name is an executable file, or one
// in a directory of PATH (in PATH's order; no PATH gives no directory).
bool isInPath(const FileViewer& viewer, const QString& name)
{
    if (name.isEmpty())
        return false;
    if (viewer.isExecutableFile(name))
        return true;
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    for (const QString& directory : QString::fromLocal8Bit(path).split(':', Qt::SkipEmptyParts)) {
        if (viewer.isExecutableFile(directory + "/" + name))
            return true;
    }
    return false;
}

} // namespace

FileViewer::FileViewer(const QString& viewer) : m_viewer(viewer) {}

FileViewer::FileViewer(const FileViewer& other) : m_viewer(other.m_viewer) {}

FileViewer::~FileViewer()
{
    delete m_process;
}

void FileViewer::showFile(const QString& file)
{
    try {
        startProcess(file, m_viewer);
    } catch (const FileViewerExecutionException&) {
        startProcess(file, getDefaultViewer());
    }
}

QString FileViewer::getName() const
{
    if (isExecutableFile(m_viewer))
        return m_viewer;
    const QString fallback = getDefaultViewer();
    if (isExecutableFile(fallback))
        return fallback;
    return "unknown";
}

bool FileViewer::validate(const QString& file) const
{
    if (!isExecutableFile(m_viewer) && !isExecutableFile(getDefaultViewer()))
        throw FileViewerNotFoundException();
    if (!isReadableFile(file))
        throw FileNotFoundException();
    return true;
}

void FileViewer::startProcess(const QString& file, const QString& viewer)
{
    delete m_process;
    m_process = new ViewerProcess();
    if (!isReadableFile(file))
        throw FileNotFoundException();
    // The program and the file go to the process as they are, never through a shell.
    m_process->start(QDir::toNativeSeparators(viewer), QStringList() << QDir::toNativeSeparators(file),
                     QIODevice::ReadWrite);
    if (!m_process->waitForStarted(StartTimeoutMs))
        throw FileViewerExecutionException();
}

QString FileViewer::getViewer() const
{
    return m_viewer;
}

bool FileViewer::isReadableFile(const QString& path) const
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isReadable() && !info.isDir();
}

bool FileViewer::isExecutableFile(const QString& path) const
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isExecutable() && !info.isDir();
}

HtmlViewer::HtmlViewer(const QString& viewer)
    : FileViewer(viewer),
      m_browsers{"firefox", "mozilla", "netscape"},
      m_directories{"/usr/bin", "/usr/local/bin", "/opt/firefox", "/opt/mozilla"},
      m_fallback("firefox")
{
}

HtmlViewer::HtmlViewer(const HtmlViewer& other) : HtmlViewer(other.getViewer()) {}

FileViewer* HtmlViewer::clone() const
{
    return new HtmlViewer(*this);
}

QString HtmlViewer::getName() const
{
    if (isInPath(*this, getViewer()))
        return getViewer();
    const QString fallback = getDefaultViewer();
    if (isInPath(*this, fallback))
        return fallback;
    return "unknown";
}

bool HtmlViewer::validate(const QString& file) const
{
    if (!isInPath(*this, getViewer()) && !isInPath(*this, getDefaultViewer()))
        throw FileViewerNotFoundException();
    if (!isReadableFile(file))
        throw FileNotFoundException();
    return true;
}

QString HtmlViewer::getDefaultViewer() const
{
    for (const QString& browser : m_browsers) {
        if (isInPath(*this, browser))
            return browser;
    }
    for (const QString& browser : m_browsers) {
        for (const QString& directory : m_directories) {
            const QString candidate = directory + "/" + browser;
            if (isExecutableFile(candidate))
                return candidate;
        }
    }
    return m_fallback;
}

} // namespace ZyrUtilities
