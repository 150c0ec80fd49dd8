#include "LogfileViewer.h"

#include "Globals.h"
#include "RegularFile.h"
#include "Singleton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QTextStream>

namespace Receiver {

LogfileViewer* LogfileViewer::Instance()
{
    return ZyrUtilities::Singleton<LogfileViewer>::Instance();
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
