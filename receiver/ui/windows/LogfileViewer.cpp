#include "LogfileViewer.h"

#include "Globals.h"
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

QString LogfileViewer::text() const
{
    return m_textEdit->toPlainText();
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
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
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
