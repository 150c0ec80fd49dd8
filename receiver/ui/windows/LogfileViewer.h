#pragma once

#include <QString>
#include <QWidget>

#include <atomic>

class QHBoxLayout;
class QTextEdit;

namespace Receiver {

// The one read-only window that shows the receiver's log file, as plain text
// (log lines carry text from senders and users). The panel gives it the path of
// its Logging tab and shows it; it re-reads the whole file on every path given
// and on every reload. Closing it only hides it.
//
// Threads: GUI thread only; Instance() may be called first from any thread but
// the window is made and used on the GUI thread. Ownership: the instance lives
// until the process ends.
class LogfileViewer : public QWidget
{
    Q_OBJECT

public:
    static LogfileViewer* Instance();

signals:
    void signalViewerClosed();

public slots:
    // Shows the window, while dialogs are allowed (Globals::isShowGuiDialogs).
    void slotShowLogfileViewer();
    // Stores path, loads the file and names the window after it.
    void slotSetLogfilePath(const QString& path);
    void slotReloadLogfile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Made once, by Instance().
    LogfileViewer();

    // A missing or unreadable file, or one that is no regular file (a pipe, a
    // device), leaves the text as it was.
    void loadLogfile();

    // The one viewer, null until the first Instance(); never deleted. Atomic: the
    // first read is made without the lock.
    static std::atomic<LogfileViewer*> m_instance;

    QString m_path;
    QTextEdit* m_textEdit;
    QHBoxLayout* m_layout;
};

} // namespace Receiver
