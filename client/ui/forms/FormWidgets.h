#pragma once

// Small steps shared by the client's forms: make a widget with its object
// name, place and size it, and translate a form text in the form's context.
// GUI thread only.

#include <QCoreApplication>
#include <QString>
#include <QWidget>

namespace FormWidgets {

// A new W on parent named name (the parent owns it).
template <typename W>
W* make(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A new W on parent named name at (x, y), width x height.
template <typename W>
W* place(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    W* widget = make<W>(parent, name);
    widget->setGeometry(x, y, width, height);
    return widget;
}

// A layout named name with the given margin and spacing, set on container,
// or (container null) a layout to be nested in another.
template <typename L>
L* newLayout(QWidget* container, const char* name, int margin, int spacing)
{
    auto* box = container ? new L(container) : new L();
    box->setObjectName(QString::fromLatin1(name));
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(spacing);
    return box;
}

// Minimum and maximum size both width x height.
void fixSize(QWidget* widget, int width, int height);
// Minimum and maximum height; the width stays free.
void fixHeight(QWidget* widget, int height);
// The form's typeface ("Sans Serif") at pointSize; -1 keeps the size of font.
void setSansSerif(QWidget* widget, int pointSize = -1);
// A dialog form's window: object name (given one, or the form's), size (or
// the minimum size hint where larger), "Sans Serif" and modality.
void setUpDialog(QWidget* dialog, const char* objectName, int width, int height, bool modal);

inline QString formText(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace FormWidgets
