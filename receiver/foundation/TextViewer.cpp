#include "TextViewer.h"

#include "RegularFile.h"

#include <QFile>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QTextStream>

namespace ZyrUtilities {

TextViewer::TextViewer(QWidget* parent) : QWidget(parent, Qt::Window), m_textEdit(new QTextEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_textEdit);
    m_textEdit->setFocus();
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_textEdit->setFont(QFont("Serif", 11));
    m_textEdit->setReadOnly(true);
    m_textEdit->show();
}

void TextViewer::setTextFilePath(const QString& path)
{
    m_path = path;
    if (m_path.isEmpty())
        return;
    // Only a regular file is read (a pipe or a device would block the GUI thread).
    QFile file;
    if (!openRegularFile(file, m_path, QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    m_textEdit->setPlainText(in.readAll());
}

QString TextViewer::text() const
{
    return m_textEdit->toPlainText();
}

} // namespace ZyrUtilities
