#pragma once

#include <QString>
#include <QStringList>

class QProcess;

namespace ZyrUtilities {

// A program that shows a file in a process of its own (a web browser). The viewer
// owns at most one process object at a time; a new start replaces it, and Qt ends
// a process that still runs when its object goes. GUI thread. Failures are the
// exceptions of FileViewerException.h.
class FileViewer
{
public:
    explicit FileViewer(const QString& viewer = QString());
    FileViewer(const FileViewer& other);
    FileViewer& operator=(const FileViewer&) = delete;
    virtual ~FileViewer();

    // A new copy of this viewer (same program, no process); the caller owns it.
    virtual FileViewer* clone() const = 0;
    // Starts the viewer program on file; when it does not start, the default viewer.
    virtual void showFile(const QString& file);
    // The viewer program when it can be found, else the default viewer when that
    // can, else "unknown".
    virtual QString getName() const;
    // Throws FileViewerNotFoundException or FileNotFoundException; true otherwise.
    virtual bool validate(const QString& file) const;
    virtual void startProcess(const QString& file, const QString& viewer);
    virtual QString getViewer() const;
    virtual QString getDefaultViewer() const = 0;
    virtual bool isReadableFile(const QString& path) const;
    virtual bool isExecutableFile(const QString& path) const;

    // How long startProcess waits for the process to start, in milliseconds.
    static constexpr int StartTimeoutMs = 30000;

private:
    QProcess* m_process = nullptr;
    QString m_viewer;
};

// A web browser: the viewer program, or the first of "firefox", "mozilla",
// "netscape" found in PATH, then in the fixed directories, else "firefox". Its
// name and validate() look for programs by the PATH search (a name that is an
// executable file, or one in a directory of PATH) where the base class takes the
// executable-file test.
class HtmlViewer final : public FileViewer
{
public:
    explicit HtmlViewer(const QString& viewer = QString());
    HtmlViewer(const HtmlViewer& other);

    FileViewer* clone() const override;
    QString getName() const override;
    bool validate(const QString& file) const override;
    QString getDefaultViewer() const override;

private:
    QStringList m_browsers;
    QStringList m_directories;
    QString m_fallback;
};

} // namespace ZyrUtilities
