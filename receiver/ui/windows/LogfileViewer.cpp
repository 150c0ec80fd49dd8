#include "LogfileViewer.h"

#include "Globals.h"
#include "RegularFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMutex>
#include <QTextEdit>
#include <QTextStream>

namespace Receiver {

std::atomic<LogfileViewer*> LogfileViewer::m_instance{nullptr};

LogfileViewer* LogfileViewer::Instance()
{
    LogfileViewer* viewer = m_instance.load(std::memory_order_acquire);
    if (viewer)
        return viewer;
    static QMutex mutex;
    QMutexLocker guard(&mutex);
    viewer = m_instance.load(std::memory_order_relaxed);
    if (!viewer) {
        viewer = new LogfileViewer();
        m_instance.store(viewer, std::memory_order_release);
    }
    return viewer;
}

LogfileViewer::LogfileViewer()
    : QWidget(nullptr, Qt::Window), m_textEdit(new QTextEdit(this)), m_layout(new QHBoxLayout(this))
{
    m_layout->addWidget(m_textEdit);
    m_textEdit->setFocus(Qt::OtherFocusReason);
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_textEdit->setFont(QFont(QStringLiteral("Courier"), 10));
    m_textEdit->setReadOnly(true);
    m_textEdit->setPlainText(QString());
    resize(600, 400);
    setMinimumSize(600, 400);
}

void LogfileViewer::slotShowLogfileViewer()
{
    if (Globals::isShowGuiDialogs)
        show();
}

void LogfileViewer::slotSetLogfilePath(const QString& path)
{
    m_path = path;
    loadLogfile();
    setWindowTitle(QCoreApplication::translate("QObject", "Ostrel Lumo log file: ") + path);
}

void LogfileViewer::slotReloadLogfile()
{
    loadLogfile();
}

void LogfileViewer::loadLogfile()
{
    if (m_path.isEmpty())
        return;
    // Only a regular file: the path is typed by the user or read from the
    // settings, and a pipe or a device would block the GUI thread for good.
    QFile file;
    if (!ZyrUtilities::openRegularFile(file, m_path))
        return;
    QTextStream in(&file);
    // Never as rich text: the log holds what senders and users wrote.
    m_textEdit->setPlainText(in.readAll());
    file.close();
}

void LogfileViewer::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit signalViewerClosed();
}

} // namespace Receiver
