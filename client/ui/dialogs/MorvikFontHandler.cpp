/*
 * Builds a font from the application's font and gives it to a widget, with a text or title where
 * the widget has one. The overloads end in the QWidget version, so family, size, weight and slant
 * are decided in one place.
 */
#include "MorvikFontHandler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The font first, then the text, so the text is laid out with the font.
template <typename W>
void fontThenText(W* widget, const QString& text, int pointSize, bool bold, bool italic)
{
    MorvikFontHandler::SetFont(static_cast<QWidget*>(widget), pointSize, bold, italic);
    widget->setText(text);
}

} // namespace

// Attributes not set here, such as underline, come from the application's font. Weight and slant
// are set in both directions, so false gives normal, upright text even if the application's font
// is bold or italic. Qt requires a point size above zero.
void MorvikFontHandler::SetFont(QWidget* widget, int pointSize, bool bold, bool italic)
{
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Sans Serif [Helvetica]"));
    font.setPointSize(pointSize);
    font.setItalic(italic);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    widget->setFont(font);
}

void MorvikFontHandler::SetFont(QComboBox* widget, int pointSize, bool bold, bool italic)
{
    // The cast is needed: without it overload resolution would pick this same function again and
    // the call would never end.
    SetFont(static_cast<QWidget*>(widget), pointSize, bold, italic);
}

void MorvikFontHandler::SetFont(QLabel* widget, const QString& text, int pointSize, bool bold, bool italic)
{
    fontThenText(widget, text, pointSize, bold, italic);
}

void MorvikFontHandler::SetFont(QPushButton* widget, const QString& text, int pointSize, bool bold, bool italic)
{
    fontThenText(widget, text, pointSize, bold, italic);
}

void MorvikFontHandler::SetFont(QCheckBox* widget, const QString& text, int pointSize, bool bold, bool italic)
{
    fontThenText(widget, text, pointSize, bold, italic);
}

void MorvikFontHandler::SetFont(QRadioButton* widget, const QString& text, int pointSize, bool bold, bool italic)
{
    fontThenText(widget, text, pointSize, bold, italic);
}

void MorvikFontHandler::SetFont(QLineEdit* widget, const QString& text, int pointSize, bool bold, bool italic)
{
    fontThenText(widget, text, pointSize, bold, italic);
}

void MorvikFontHandler::SetFont(QGroupBox* widget, const QString& title, int pointSize, bool bold, bool italic)
{
    SetFont(static_cast<QWidget*>(widget), pointSize, bold, italic);
    widget->setTitle(title);
}
