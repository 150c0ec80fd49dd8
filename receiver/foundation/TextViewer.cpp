#include "TextViewer.h"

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
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    m_textEdit->setPlainText(in.readAll());
}

QString TextViewer::text() const
{
    return m_textEdit->toPlainText();
}

} // namespace ZyrUtilities
